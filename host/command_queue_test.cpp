#include "host/command_queue.hpp"

#include "host/command_status.hpp"
#include "host/testing/test_host.hpp"
#include "platform/foundation/background_queue.hpp"
#include "platform/foundation/base64.hpp"
#include "platform/foundation/log.hpp"
#include "platform/headless/headless_run_loop.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Notes an argument of the commands it runs, so that the contents and order of `ran` show what was
// executed and when.
class RecorderPlugin : public TWKPlugin {
 public:
  RecorderPlugin() : TWKPlugin("RecorderPlugin") {}

  const TWKActionTable& actions() const override {
    static const auto table = TWKActionTable::of<RecorderPlugin>({
        {"record", &RecorderPlugin::record},
        {"slow", &RecorderPlugin::slow},
        {"enqueue", &RecorderPlugin::enqueue},
        {"fail", &RecorderPlugin::fail},
    });
    return table;
  }

  void record(const TWKInvokedUrlCommand& command) { ran.push_back(command.argumentAtIndex(0).value_or(Json())); }
  // Records, then takes argument 1 seconds of virtual time.
  void slow(const TWKInvokedUrlCommand& command) {
    record(command);
    // The cast throws std::bad_cast unless the main run loop is the headless one, which the
    // fixture installs first. Advancing its clock makes the command look slow to the queue.
    dynamic_cast<twk::HeadlessRunLoop&>(twk::mainRunLoop()).advance(command.arguments()[1].get<double>());
  }
  // Queues the batch text of argument 0 and asks for it to run, as an evaluation
  // completion arriving during a pass does; records argument 1.
  void enqueue(const TWKInvokedUrlCommand& command) {
    auto queue = viewController()->commandQueue();
    queue->enqueueCommandBatch(command.arguments()[0].get<std::string>());
    // In the middle of a pass this call returns without running anything, so the argument below is
    // recorded ahead of the commands just queued.
    queue->executePending();
    ran.push_back(command.arguments()[1]);
  }
  void fail(const TWKInvokedUrlCommand&) { throw std::runtime_error("plug-in failure"); }

  std::vector<Json> ran;
};

// A batch text of commands to the recorder.
std::string batch(const std::string& action, std::initializer_list<Json> tags, double seconds = 0) {
  Json entries = Json::array();
  // One command per tag: batch("slow", {6}, 0.003) gives [["cb","Recorder","slow",[6,0.003]]].
  // Other actions ignore the seconds.
  for (const auto& tag : tags) {
    Json arguments = Json::array({tag});
    if (action == "slow") arguments.push_back(seconds);
    entries.push_back(Json::array({"cb", "Recorder", action, arguments}));
  }
  return entries.dump();
}

class CommandQueueTest : public testing::Test {
 protected:
  std::vector<Json> ran() const { return recorder->ran; }

  // Members are built in this order and destroyed in reverse: the loop is installed before the
  // host, and the recorder and the queue are obtained from the host.
  std::shared_ptr<twk::HeadlessRunLoop> loop = twk::HeadlessRunLoop::install();
  TWKTestHost host;
  std::shared_ptr<RecorderPlugin> recorder = host.addPlugin<RecorderPlugin>("Recorder");
  std::shared_ptr<TWKCommandQueue> queue = host.viewController()->commandQueue();
};

// Gives EXPECT_EQ a vector to compare with `ran`. The call's parentheses also keep the commas of
// the list from being read as separators of macro arguments.
std::vector<Json> tags(std::initializer_list<Json> values) { return values; }

}  // namespace

TEST_F(CommandQueueTest, RunsBatchesInArrivalOrder) {
  queue->enqueueCommandBatch(batch("record", {1, 2}));
  queue->enqueueCommandBatch(batch("record", {3}));
  queue->enqueueCommandBatch(batch("record", {4, 5}));
  EXPECT_TRUE(ran().empty());
  queue->executePending();
  EXPECT_EQ(ran(), tags({1, 2, 3, 4, 5}));
  EXPECT_FALSE(queue->currentlyExecuting());
}

TEST_F(CommandQueueTest, BatchesArrivingDuringAPassRunInThatPassInArrivalOrder) {
  Json outer = Json::array();
  for (const char* tag : {"a", "b", "c"}) {
    outer.push_back(Json::array(
        {"cb", "Recorder", "enqueue", Json::array({batch("record", {tag}), std::string("queued ") + tag})}));
  }
  outer.push_back(Json::array({"cb", "Recorder", "record", Json::array({"last of outer"})}));
  queue->enqueueCommandBatch(outer.dump());
  // New batches join behind the rest of the current one, which is why "last of outer" comes before
  // "a".
  queue->executePending();
  // The nested executePending calls did nothing; the running pass picked the batches up.
  EXPECT_EQ(ran(), tags({"queued a", "queued b", "queued c", "last of outer", "a", "b", "c"}));
  EXPECT_EQ(loop->pendingTasks() + loop->pendingTimers(), 0u);
}

TEST_F(CommandQueueTest, APassYieldsAfterEightMillisecondsWhileWorkIsQueued) {
  // Each command takes 3 ms: the third one uses the slice up.
  queue->enqueueCommandBatch(batch("slow", {1, 2, 3, 4, 5}, 0.003));
  queue->enqueueCommandBatch(batch("slow", {6, 7}, 0.003));
  queue->executePending();
  // The clock stands at 3, 6 and 9 ms after the first three commands; 9 is past the limit of 8 and
  // four commands still wait, so the pass stops.
  EXPECT_EQ(ran(), tags({1, 2, 3}));
  EXPECT_FALSE(queue->currentlyExecuting());
  EXPECT_EQ(loop->pendingTimers(), 1u);  // the continuation, with delay 0

  // The continuations (4 5 6, then 7) run on the turns that follow.
  loop->runUntilIdle();
  // 4, 5 and 6 use up the second slice in the same way, across the border between the two batches;
  // 7 is left for a third.
  EXPECT_EQ(ran(), tags({1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(loop->pendingTimers(), 0u);
}

TEST_F(CommandQueueTest, NoTimeCheckOnceTheQueueIsEmpty) {
  twk::LogCapture log;  // the slow-action warnings
  queue->enqueueCommandBatch(batch("slow", {1, 2}, 0.02));
  queue->executePending();
  // The first command overran the slice with one command left, so the pass yielded;
  // after the last one nothing is queued, so nothing is scheduled.
  EXPECT_EQ(ran(), tags({1}));
  loop->runUntilIdle();
  EXPECT_EQ(ran(), tags({1, 2}));
  EXPECT_EQ(loop->pendingTimers(), 0u);
}

TEST_F(CommandQueueTest, ALargeBatchDecodedInTheBackgroundKeepsItsPlace) {
  // Large enough that decoding it outlasts the small batch behind it.
  const std::string bulk(1 << 20, 'x');
  // 1 << 20 is 1048576 characters, far above the 4096 units from which a text is decoded in the
  // background.
  queue->enqueueCommandBatch(batch("record", {"large", bulk}));
  queue->enqueueCommandBatch(batch("record", {"small"}));
  // Whether decoding is done by now depends on timing, so either none or all three commands may
  // have run; "small" overtaking would make the size 1.
  queue->executePending();
  EXPECT_TRUE(ran().empty() || ran().size() == 3) << "the small batch must not overtake the large one";
  ASSERT_TRUE(loop->runUntil([&] { return ran().size() == 3; }));
  EXPECT_EQ(ran(), tags({"large", bulk, "small"}));
  twk::BackgroundQueue::shared().waitUntilIdle();
}

TEST_F(CommandQueueTest, MessagesOfOneCommandQueueLikeBatchesAndALargeOneKeepsItsPlace) {
  twk::LogCapture log;
  const std::string bulk(1 << 20, 'x');
  queue->enqueueCommand(Json::array({"cb", "Recorder", "record", Json::array({bulk})}).dump());
  queue->enqueueCommand(R"(["cb", "Recorder", "record", ["small"]])");
  queue->enqueueCommand(R"(["cb", "Recorder", "record", [)");  // not JSON: logged, nothing runs
  queue->enqueueCommandBatch(batch("record", {"batch"}));
  queue->executePending();
  EXPECT_TRUE(ran().empty() || ran().size() == 3) << "nothing may overtake the large message";
  ASSERT_TRUE(loop->runUntil([&] { return ran().size() == 3; }));
  EXPECT_EQ(ran(), tags({bulk, "small", "batch"}));
  // The one line comes from the unterminated message, which does not hold up the batch behind it.
  EXPECT_EQ(log.lines().size(), 1u) << testing::PrintToString(log.lines());
  twk::BackgroundQueue::shared().waitUntilIdle();
}

TEST_F(CommandQueueTest, AMessageHoldingABatchRunsItsCommandsInOrderBetweenTheMessagesAroundIt) {
  queue->enqueueCommand(R"(["cb", "Recorder", "record", ["before"]])");
  queue->enqueueCommand(batch("record", {"one", "two", "three"}));
  queue->enqueueCommand(R"([null, "Recorder", "record", ["after"]])");
  // A large batch is decoded in the background and still keeps its place.
  const std::string bulk(1 << 16, 'x');
  queue->enqueueCommand(batch("record", {bulk, "last of the large batch"}));
  queue->enqueueCommand(R"(["cb", "Recorder", "record", ["end"]])");
  queue->executePending();
  // Eight is 1 + 3 + 1 + 2 + 1, the commands of the five messages.
  ASSERT_TRUE(loop->runUntil([&] { return ran().size() == 8; }));
  EXPECT_EQ(ran(), tags({"before", "one", "two", "three", "after", bulk, "last of the large batch", "end"}));
  twk::BackgroundQueue::shared().waitUntilIdle();
}

TEST_F(CommandQueueTest, OnlyTextsOf4096Utf16UnitsOrMoreAreDecodedInTheBackground) {
  auto repeat = [](const std::string& piece, size_t times) {
    std::string text;
    for (size_t i = 0; i < times; ++i) text += piece;
    return text;
  };
  struct Case {
    std::string text;
    bool background;
  };
  const Case cases[] = {
      {std::string(4095, 'a'), false},
      {std::string(4096, 'a'), true},
      {repeat("\u00e9", 4095), false},  // two bytes, one unit each: 8190 bytes
      {repeat("\u00e9", 4096), true},
      {repeat("\u20ac", 4095), false},      // three bytes, one unit each
      {repeat("\U0001F600", 2047), false},  // four bytes, a surrogate pair each: 4094 units
      {repeat("\U0001F600", 2048), true},
      {repeat("\U0001F600", 2047) + "a", false},
      {repeat("\U0001F600", 2047) + "ab", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(twk::decodesInBackground(c.text), c.background) << c.text.size() << " bytes";
  }
}

TEST_F(CommandQueueTest, MalformedBatchesDoNotStopTheBatchesBehindThem) {
  twk::LogCapture log;
  queue->enqueueCommandBatch("[[\"cb\",\"Recorder\",\"record\",[1]]");  // unterminated
  queue->enqueueCommandBatch("[]");
  queue->enqueueCommandBatch(R"({"not":"a batch"})");
  queue->enqueueCommandBatch("");
  queue->enqueueCommandBatch(R"([5, ["cb","Recorder","record",[2]]])");
  // A large malformed text, decoded in the background.
  queue->enqueueCommandBatch("[" + std::string(5000, ' ') + "oops");
  queue->enqueueCommandBatch(batch("record", {3}));
  queue->executePending();
  // Commands 2 and 3 are the ones that can run; 3 has to wait until decoding the large text ahead
  // of it has failed.
  ASSERT_TRUE(loop->runUntil([&] { return ran().size() == 2; }));
  EXPECT_EQ(ran(), tags({2, 3}));
  EXPECT_EQ(log.count("ERROR: Classname and/or methodName not found for command."), 1u);
  size_t malformed = 0;
  for (const auto& line : log.lines()) malformed += line.rfind("NSString JSONObject error: ", 0) == 0;
  // The unterminated first text and the large one make two. Valid JSON of the wrong shape, such as
  // the object above, adds no line of this kind.
  EXPECT_EQ(malformed, 2u);
}

TEST_F(CommandQueueTest, HostileBatchesAreRefusedWithALogLineOrRunWithTheReplacementCharacter) {
  twk::LogCapture log;
  // Arrays nested 50,000 deep, which could exhaust the stack of a decoder that recursed once per
  // level; the batch is refused with a log line.
  const std::string deep = std::string(50'000, '[') + std::string(50'000, ']');
  // Large: decoded in the background.
  queue->enqueueCommandBatch(R"([["cb","Recorder","record",[)" + deep + "]]]");
  // 1e999 is beyond the range of a double, about 1.8e308, so this batch is the second one refused.
  queue->enqueueCommandBatch(R"([["cb","Recorder","record",[1e999]]])");
  queue->enqueueCommandBatch(R"([["cb","Recorder","record",["a\ud800b"]]])");
  queue->enqueueCommandBatch(batch("record", {3}));
  queue->executePending();
  ASSERT_TRUE(loop->runUntil([&] { return ran().size() == 2; }));
  // EF BF BD is U+FFFD in UTF-8. The literal is split because a \x escape takes in the hex digits
  // that follow, and "b" is one.
  EXPECT_EQ(ran(), tags({"a\xEF\xBF\xBD"
                         "b",
                         3}));
  size_t refused = 0;
  for (const auto& line : log.lines()) refused += line.rfind("NSString JSONObject error: ", 0) == 0;
  EXPECT_EQ(refused, 2u);
}

TEST_F(CommandQueueTest, AnExceptionFromAnActionEndsThePassAndGoesOn) {
  queue->enqueueCommandBatch(R"([["cb","Recorder","record",[1]],["cb","Recorder","fail",[]],)"
                             R"(["cb","Recorder","record",[2]]])");
  // The exception reaches the caller, and the queue has to clear its running state on the way: if
  // that stayed set, later calls would do nothing, as nested ones do.
  EXPECT_THROW(queue->executePending(), std::runtime_error);
  EXPECT_FALSE(queue->currentlyExecuting());
  EXPECT_EQ(ran(), tags({1}));
  // The failed command is gone; the next pass carries on behind it.
  queue->executePending();
  EXPECT_EQ(ran(), tags({1, 2}));
}

TEST_F(CommandQueueTest, ExecuteReportsWhatItCouldNotRun) {
  struct Case {
    const char* entry;
    bool called;
    const char* line;
  };
  // The second entry shows that the service name is matched without regard to case. A null `line`
  // means that nothing may be logged.
  const Case cases[] = {
      {R"(["cb","Recorder","record",[1]])", true, nullptr},
      {R"(["cb","rEcOrDeR","record",[1]])", true, nullptr},
      {R"(["cb",null,"record",[]])", false, "ERROR: Classname and/or methodName not found for command."},
      {R"(["cb","Recorder"])", false, "ERROR: Classname and/or methodName not found for command."},
      {R"(["cb","Nobody","record",[]])", false,
       "ERROR: Plugin 'Nobody' not found, or is not a TWKPlugin. Check your plugin mapping in config.xml."},
      {R"(["cb","Recorder","nope",[]])", false, "ERROR: Method 'nope:' not defined in Plugin 'Recorder'"},
  };
  for (const auto& c : cases) {
    twk::LogCapture log;
    EXPECT_EQ(host.send(Json::parse(c.entry)), c.called) << c.entry;
    EXPECT_EQ(log.lines(), c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{}) << c.entry;
  }
  // Failures of the bridge itself send nothing to the page.
  loop->runUntilIdle();
  EXPECT_TRUE(host.engine()->evaluations().empty());
  EXPECT_TRUE(host.engine()->calls().empty());
}

TEST_F(CommandQueueTest, AfterDisposeCommandsFindNoPlugin) {
  queue->dispose();
  twk::LogCapture log;
  EXPECT_FALSE(host.send(Json::parse(R"(["cb","Recorder","record",[1]])")));
  EXPECT_TRUE(log.contains(
      "ERROR: Plugin 'Recorder' not found, or is not a TWKPlugin. Check your plugin mapping in config.xml."));
  EXPECT_TRUE(ran().empty());
}

TEST_F(CommandQueueTest, SlowActionsAreReported) {
  twk::LogCapture log;
  // 20 ms is reported and 9 ms is not, so the warning has a higher limit than the 8 ms slice of a
  // pass.
  host.send(Json::parse(R"(["cb","Recorder","slow",[1, 0.02]])"));
  host.send(Json::parse(R"(["cb","Recorder","slow",[2, 0.009]])"));
  EXPECT_EQ(log.lines(),
            (std::vector<std::string>{
                "THREAD WARNING: ['Recorder'] took '20.000000' ms. Plugin should use a background thread."}));
}

TEST_F(CommandQueueTest, FetchesTheCommandsThePageHasNotDelivered) {
  auto engine = host.engine();
  // The answers serve the three fetches in the order they are set: a batch text, a value that is
  // not a text, and a failure.
  engine->answerNext(TWKRecordingEngine::Answer::value(batch("record", {"fetched"})));
  engine->answerNext(TWKRecordingEngine::Answer::value(Json::array()));  // not a text: nothing to run
  engine->answerNext(TWKRecordingEngine::Answer::failure("ReferenceError: tanwick"));
  queue->fetchCommandsFromJs();
  queue->fetchCommandsFromJs();
  queue->fetchCommandsFromJs();
  EXPECT_TRUE(ran().empty());
  loop->runUntilIdle();
  // The batch ran without a call to executePending in this test: the arriving answer starts the
  // pass itself.
  EXPECT_EQ(ran(), tags({"fetched"}));
  EXPECT_EQ(engine->evaluations(),
            std::vector<std::string>(3, "tanwick.require('tanwick/exec').nativeFetchMessages()"));
}

namespace {

// Runs a test's function as its action.
class HookPlugin : public TWKPlugin {
 public:
  HookPlugin() : TWKPlugin("HookPlugin") {}
  const TWKActionTable& actions() const override {
    static const auto table = TWKActionTable::of<HookPlugin>({{"act", &HookPlugin::act}});
    return table;
  }
  void act(const TWKInvokedUrlCommand&) { hook(); }
  std::function<void()> hook;
};

}  // namespace

TEST(CommandQueueLifetime, AnActionMayEndTheHostThatRunsIt) {
  auto loop = twk::HeadlessRunLoop::install();
  auto host = TWKViewController::create();
  auto plugin = std::make_shared<HookPlugin>();
  host->registerPluginWithPluginName(plugin, "Hook");
  int calls = 0;
  // The hook drops the test's pointer to the host in the middle of a pass. The function itself
  // belongs to the plug-in, which `plugin` keeps alive, so it is not destroyed while it runs.
  plugin->hook = [&] {
    ++calls;
    host.reset();
  };
  // A weak pointer does not prolong the queue's life, so expired() below can show that it went
  // away with the host.
  std::weak_ptr<TWKCommandQueue> queue = host->commandQueue();
  twk::LogCapture log;
  queue.lock()->enqueueCommandBatch(R"([["h1","Hook","act",[]],["h2","Hook","act",[]]])");
  host->commandQueue()->executePending();
  // The pass ended cleanly: the second command found no host, and the queue is gone.
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(queue.expired());
  EXPECT_EQ(log.lines(),
            (std::vector<std::string>{
                "ERROR: Plugin 'Hook' not found, or is not a TWKPlugin. Check your plugin mapping in config.xml."}));
}

TEST_F(CommandQueueTest, ByteBuffersSentInPartsReachThePluginInOrderAndOneThatCannotIsAnsweredWithAnError) {
  twk::LogCapture log;
  // Parts long enough to be decoded off the main thread.
  const std::string half(3 << 20, 'q');
  // A part is an array of a description and its base64 text. Its byteLength is the size of the
  // whole buffer, 2 * 3145728 = 6291456 bytes, not that of the part.
  const auto part = [&](std::uint64_t transfer, const std::string& bytes) {
    return Json::array({{{"TWKType", "ArrayBufferPart"}, {"transfer", transfer}, {"byteLength", 2 * half.size()}},
                        twk::base64Encode(std::string_view(bytes))})
        .dump();
  };
  const auto write = [&](const char* callbackId, std::uint64_t transfer) {
    const Json reference = {
        {"TWKType", "ArrayBufferTransfer"}, {"transfer", transfer}, {"byteLength", 2 * half.size()}};
    return Json::array({callbackId, "Recorder", "record", Json::array({reference})}).dump();
  };
  queue->enqueueCommand(part(5, half));
  queue->enqueueCommand(R"(["cb", "Recorder", "record", ["between the parts"]])");
  queue->enqueueCommand(part(5, half));
  queue->enqueueCommand(write("written5", 5));
  queue->enqueueCommand(write("missing6", 6));
  queue->executePending();
  ASSERT_TRUE(loop->runUntil([&] { return ran().size() == 2; }));
  EXPECT_EQ(ran(), tags({"between the parts", Json::binary(std::vector<std::uint8_t>(2 * half.size(), 'q'))}));
  loop->runUntilIdle();
  // `record` gives no answer, so "written5" does not appear here; the refused command is answered
  // on its own callback id.
  EXPECT_EQ(
      host.callbacks(),
      (std::vector<TWKPageCallback>{{"missing6", TWKCommandStatusError, "The byte buffer did not arrive.", false}}));
  EXPECT_EQ(log.lines(), std::vector<std::string>{
                             "Refused the command Recorder.record of the page: The byte buffer did not arrive."});
  twk::BackgroundQueue::shared().waitUntilIdle();
}

TEST_F(CommandQueueTest, PartsThatWaitedInThePageComeInTheBatchAheadOfTheirCommand) {
  // "AQI=" is the bytes 1 and 2, "Aw==" the byte 3. The command comes when 2 of 3 bytes are there;
  // it is refused, and transfer 4 ends with it. The part behind it starts again with 1 of 3 bytes,
  // so the second batch is refused too. Had the first two bytes been kept, that command would have
  // found all 3.
  queue->enqueueCommandBatch(
      R"([[{"TWKType":"ArrayBufferPart","transfer":4,"byteLength":3},"AQI="],)"
      R"( ["cb","Recorder","record",[{"TWKType":"ArrayBufferTransfer","transfer":4,"byteLength":3}]],)"
      R"( [{"TWKType":"ArrayBufferPart","transfer":4,"byteLength":3},"Aw=="]])");
  queue->enqueueCommandBatch(
      R"([["cb","Recorder","record",[{"TWKType":"ArrayBufferTransfer","transfer":4,"byteLength":3}]]])");
  twk::LogCapture log;
  queue->executePending();
  // The part after the first command came too late for it, and began a transfer of its own.
  EXPECT_TRUE(ran().empty());
  EXPECT_EQ(log.lines(),
            (std::vector<std::string>{
                "Refused the command Recorder.record of the page: The byte buffer did not arrive whole.",
                "Refused the command Recorder.record of the page: The byte buffer did not arrive whole."}));

  // With both parts ahead of the command, 2 + 1 bytes make up the announced 3 and the command
  // runs.
  queue->enqueueCommandBatch(
      R"([[{"TWKType":"ArrayBufferPart","transfer":5,"byteLength":3},"AQI="],)"
      R"( [{"TWKType":"ArrayBufferPart","transfer":5,"byteLength":3},"Aw=="],)"
      R"( ["cb","Recorder","record",[{"TWKType":"ArrayBufferTransfer","transfer":5,"byteLength":3}]]])");
  queue->executePending();
  EXPECT_EQ(ran(), tags({Json::binary({1, 2, 3})}));
}

TEST_F(CommandQueueTest, DisposingTheQueueDropsTheBuffersStillArriving) {
  // "AQ==" is one byte of the announced two, so the transfer is still open when the queue is
  // disposed.
  const Json part = Json::parse(R"([{"TWKType":"ArrayBufferPart","transfer":1,"byteLength":2}, "AQ=="])");
  queue->enqueueCommand(part.dump());
  queue->executePending();
  twk::LogCapture log;
  queue->dispose();
  queue->enqueueCommand(
      R"([null, "Recorder", "record", [{"TWKType":"ArrayBufferTransfer","transfer":1,"byteLength":2}]])");
  queue->executePending();
  // The wording tells the cases apart: a byte that had been kept would give "did not arrive
  // whole". The missing buffer is reported here, and no line about a missing plug-in follows.
  EXPECT_EQ(log.lines(), std::vector<std::string>{
                             "Refused the command Recorder.record of the page: The byte buffer did not arrive."});
}

TEST_F(CommandQueueTest, TextsSentInPartsReachThePluginWholeAndOneMissingIsAnsweredWithAnError) {
  twk::LogCapture log;
  // Parts long enough to be decoded off the main thread, with characters of every length.
  const std::string half = std::string(3 << 20, 'q') + "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
  const std::uint64_t length = 2 * ((3 << 20) + 4);
  const auto part = Json::array({{{"TWKType", "TextPart"}, {"transfer", 9}, {"length", length}}, half}).dump();
  const auto write = [&](const char* callbackId, std::uint64_t transfer) {
    const Json reference = {{"TWKType", "TextTransfer"}, {"transfer", transfer}, {"length", length}};
    return Json::array({callbackId, "Recorder", "record", Json::array({reference})}).dump();
  };
  queue->enqueueCommand(part);
  queue->enqueueCommand(R"(["cb", "Recorder", "record", ["between the parts"]])");
  queue->enqueueCommandBatch("[" + part + "," + write("written9", 9) + "]");
  queue->enqueueCommand(write("missing10", 10));
  queue->executePending();
  ASSERT_TRUE(loop->runUntil([&] { return ran().size() == 2; }));
  EXPECT_EQ(ran(), tags({"between the parts", half + half}));
  loop->runUntilIdle();
  EXPECT_EQ(host.callbacks(),
            (std::vector<TWKPageCallback>{{"missing10", TWKCommandStatusError, "The text did not arrive.", false}}));
  EXPECT_EQ(log.lines(),
            std::vector<std::string>{"Refused the command Recorder.record of the page: The text did not arrive."});
  twk::BackgroundQueue::shared().waitUntilIdle();
}

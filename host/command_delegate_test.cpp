#include "host/command_delegate_impl.hpp"

#include "host/command_queue.hpp"
#include "host/testing/test_host.hpp"
#include "platform/foundation/background_queue.hpp"
#include "platform/foundation/log.hpp"
#include "platform/headless/headless_run_loop.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace {

// Answers argument 0 as a string and notes how many calls the page had been sent when the
// answer call returned.
class AnsweringPlugin : public TWKPlugin {
 public:
  explicit AnsweringPlugin(std::shared_ptr<TWKRecordingEngine> engine)
      : TWKPlugin("AnsweringPlugin"), engine_(std::move(engine)) {}

  // The queue's execute looks action names up here; a name missing from the table is logged and no
  // method is called. The table is static, so all instances share one.
  const TWKActionTable& actions() const override {
    static const auto table = TWKActionTable::of<AnsweringPlugin>({
        {"answer", &AnsweringPlugin::answer},
        {"answerInBackground", &AnsweringPlugin::answerInBackground},
    });
    return table;
  }

  void answer(const TWKInvokedUrlCommand& command) {
    commandDelegate()->sendPluginResult(
        TWKPluginResult::resultWithStatusMessageAsString(TWKCommandStatusOK, command.arguments()[0].get<std::string>()),
        command.callbackId());
    // Read after sendPluginResult has returned, so the count includes this answer only if it was
    // evaluated inside that call. Two answers in one pass give 1 and 2; had both been deferred,
    // they would give 0 and 0.
    callsWhenAnswered.push_back(engine_->calls().size());
  }

  void answerInBackground(const TWKInvokedUrlCommand& command) {
    auto delegate = commandDelegate();
    // The work owns the delegate and a copy of the command, but reaches the plug-in through a
    // plain pointer. The plug-in must therefore stay alive until the work has ended.
    delegate->runInBackground([delegate, command, this] {
      answeredOnMainThread = twk::mainRunLoop().isMainThread();
      delegate->sendPluginResult(TWKPluginResult::resultWithStatusMessageAsString(TWKCommandStatusOK, "late"),
                                 command.callbackId());
    });
  }

  std::vector<size_t> callsWhenAnswered;
  // Starts as true, so a test expecting false also fails when the work never ran. Atomic because
  // the background thread writes it and the test reads it on the main thread.
  std::atomic<bool> answeredOnMainThread{true};

 private:
  std::shared_ptr<TWKRecordingEngine> engine_;
};

class CommandDelegateTest : public testing::Test {
 protected:
  // Answers sent outside a pass wait for a later turn, so the loop is run here and the records are
  // complete on return.
  void send(const TWKPluginResult::Ptr& result, const std::optional<std::string>& callbackId) {
    delegate->sendPluginResult(result, callbackId);
    loop->runUntilIdle();
  }
  std::vector<std::string> evaluations() const { return host.engine()->evaluations(); }
  const std::vector<TWKRecordingEngine::Call>& calls() const { return host.engine()->calls(); }

  // Declared before the host, so the loop is installed by the time the host is built, and this
  // reference is released after the host is destroyed.
  std::shared_ptr<twk::HeadlessRunLoop> loop = twk::HeadlessRunLoop::install();
  TWKTestHost host;
  // Commands name the plug-in "Answering", the name registered here, not the one its constructor
  // hands to the base class.
  std::shared_ptr<AnsweringPlugin> plugin = host.addPlugin<AnsweringPlugin>("Answering", host.engine());
  std::shared_ptr<TWKCommandDelegateImpl> delegate = host.viewController()->commandDelegate();
  std::shared_ptr<TWKCommandQueue> queue = host.viewController()->commandQueue();
};

}  // namespace

TEST_F(CommandDelegateTest, AnswersCallThePagesCallbackFunctionWithTheirValues) {
  auto ok = TWKPluginResult::resultWithStatusMessageAsString(TWKCommandStatusOK, "ok");
  send(ok, "Dev12");
  ok->setKeepCallbackAsBool(true);
  send(ok, "Dev12");  // a result may be sent again
  send(TWKPluginResult::resultWithStatus(TWKCommandStatusOK), "Dev12");
  send(TWKPluginResult::resultWithStatusMessageToErrorObject(TWKCommandStatusError, 5), "x");
  send(nullptr, "nothing");  // an absent result
  send(TWKPluginResult::resultWithStatusMessageAsArrayBuffer(TWKCommandStatusOK,
                                                             Bytes(std::vector<std::uint8_t>{0, 255, 10})),
       "bytes");
  send(TWKPluginResult::resultWithStatusMessageAsMultipart(TWKCommandStatusOK,
                                                           Json::array({Json::binary({104, 105}), 3})),
       "parts");
  const Json expected[] = {
      {{"callbackId", "Dev12"}, {"status", 1}, {"message", "ok"}, {"keepCallback", 0}},
      {{"callbackId", "Dev12"}, {"status", 1}, {"message", "ok"}, {"keepCallback", 1}},
      {{"callbackId", "Dev12"}, {"status", 1}, {"message", nullptr}, {"keepCallback", 0}},
      {{"callbackId", "x"}, {"status", 9}, {"message", {{"code", 5}}}, {"keepCallback", 0}},
      {{"callbackId", "nothing"}, {"status", 0}, {"message", nullptr}, {"keepCallback", 0}},
      // Bytes go as they are; inside a multi-part message, as the page's dictionary form.
      {{"callbackId", "bytes"}, {"status", 1}, {"message", Json::binary({0, 255, 10})}, {"keepCallback", 0}},
      {{"callbackId", "parts"},
       {"status", 1},
       {"message", Json::parse(R"({"TWKType":"MultiPart","messages":[{"TWKType":"ArrayBuffer","data":"aGk="},3]})")},
       {"keepCallback", 0}},
  };
  ASSERT_EQ(calls().size(), std::size(expected));
  for (std::size_t i = 0; i < calls().size(); ++i) {
    // Only the bytes go through the function that hands them over as the page half asks.
    EXPECT_EQ(calls()[i].functionBody, i == 5 ? TWKCommandDelegateImpl::kByteCallbackFunctionBody
                                              : TWKCommandDelegateImpl::kCallbackFunctionBody)
        << i;
    EXPECT_EQ(calls()[i].arguments, expected[i]) << i;
  }
  EXPECT_TRUE(evaluations().empty());
}

TEST_F(CommandDelegateTest, ChecksCallbackIdentifiers) {
  const auto ok = TWKPluginResult::resultWithStatus(TWKCommandStatusOK);
  struct Case {
    std::optional<std::string> callbackId;
    bool delivered;
    bool logged;
  };
  // The lengths 100 and 101 sit on either side of the limit. The nul case gives its length, 8,
  // because a plain literal would end at "nul" and pass as valid.
  const Case cases[] = {
      {"INVALID", false, false},  // the page asked for no answer
      {std::nullopt, false, true},
      {std::string(100, 'a'), true, false},
      {std::string(101, 'a'), false, true},
      {"", true, false},
      {"Az09._-", true, false},
      {"has blank", false, true},
      {"quote'", false, true},
      {"dq\"", false, true},
      {"sl/ash", false, true},
      {"back\\slash", false, true},
      {"semi;colon", false, true},
      {"caf\u00e9", false, true},
      {"line\nbreak", false, true},
      {std::string("nul\0byte", 8), false, true},
      {"invalid", true, false},  // only the exact text asks for no answer
  };
  for (const auto& c : cases) {
    // A fresh capture for each case keeps the line logged by one refused identifier out of the
    // next comparison.
    twk::LogCapture log;
    host.engine()->clearRecords();
    send(ok, c.callbackId);
    const std::string what = c.callbackId.value_or("<absent>");
    EXPECT_EQ(calls().size(), c.delivered ? 1u : 0u) << what;
    EXPECT_EQ(log.lines(), c.logged ? std::vector<std::string>{"Invalid callback id received by sendPluginResult"}
                                    : std::vector<std::string>{})
        << what;
    // The check looks only at length and characters, so "INVALID" passes it although
    // sendPluginResult delivers nothing for it. For the other cases, valid and delivered mean the
    // same.
    EXPECT_EQ(TWKCommandDelegateImpl::isValidCallbackId(c.callbackId), c.delivered || c.callbackId == "INVALID")
        << what;
  }
}

TEST_F(CommandDelegateTest, AnAnswerJsonCannotCarryStillReachesThePageAsAJsonError) {
  twk::LogCapture log;
  // JSON has no form for NaN, so encoding this message fails. The error sent in its place must
  // carry over the callback identifier and keepCallback, or the page would drop a callback that is
  // still wanted.
  auto result = TWKPluginResult::resultWithStatusMessageAsDouble(TWKCommandStatusOK, std::nan(""));
  result->setKeepCallbackAsBool(true);
  send(result, "cb7");
  ASSERT_EQ(host.callbacks().size(), 1u);
  EXPECT_EQ(host.callbacks()[0],
            (TWKPageCallback{"cb7", TWKCommandStatusJSONError, "The answer could not be encoded as JSON.", true}));
  ASSERT_EQ(log.lines().size(), 1u);
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test; the rest of the line is left open.
  EXPECT_EQ(log.lines()[0].rfind("NSArray JSONString error: ", 0), 0u);
}

TEST_F(CommandDelegateTest, AnswersDuringAPassAreEvaluatedAtOnce) {
  queue->enqueueCommandBatch(R"([["a1","Answering","answer",["first"]],["a2","Answering","answer",["second"]]])");
  // The text is far below 4096 units, so it was decoded while being queued and this pass can run
  // it. The loop is not run in this test, so each recorded call was made during the pass.
  queue->executePending();
  EXPECT_EQ(plugin->callsWhenAnswered, (std::vector<size_t>{1, 2}));
  EXPECT_EQ(host.callbacks(), (std::vector<TWKPageCallback>{{"a1", 1, "first", false}, {"a2", 1, "second", false}}));
}

TEST_F(CommandDelegateTest, AnswersOutsideAPassAreEvaluatedOnALaterTurn) {
  // As a command arriving as a script message runs.
  host.send(Json::parse(R"(["m1","Answering","answer",["direct"]])"));
  // Zero calls at the moment the action had its answer call back: the answer was posted, not
  // evaluated.
  EXPECT_EQ(plugin->callsWhenAnswered, (std::vector<size_t>{0}));
  EXPECT_TRUE(calls().empty());
  loop->runUntilIdle();
  EXPECT_EQ(host.callbacks(), (std::vector<TWKPageCallback>{{"m1", 1, "direct", false}}));

  // With delayed responses, even answers during a pass wait for a later turn.
  host.engine()->clearRecords();
  queue->enqueueCommandBatch(R"([["f1","Answering","answer",["flushed"]]])");
  delegate->flushCommandQueueWithDelayedJs();
  EXPECT_TRUE(calls().empty());
  loop->runUntilIdle();
  EXPECT_EQ(host.callbacks(), (std::vector<TWKPageCallback>{{"f1", 1, "flushed", false}}));
  // And the flag does not outlive the flush.
  host.engine()->clearRecords();
  queue->enqueueCommandBatch(R"([["p1","Answering","answer",["pass"]]])");
  queue->executePending();
  // Counted without running the loop; a flag still set would have deferred the answer and left 0
  // calls.
  EXPECT_EQ(calls().size(), 1u);
}

TEST_F(CommandDelegateTest, AnswersFromBackgroundWorkAreEvaluatedOnTheMainThread) {
  host.send(Json::parse(R"(["bg1","Answering","answerInBackground",[]])"));
  // Waits for the call itself, since the loop may be idle while the background thread has yet to
  // post its answer.
  ASSERT_TRUE(loop->runUntil([&] { return !calls().empty(); }));
  EXPECT_FALSE(plugin->answeredOnMainThread);
  EXPECT_EQ(host.callbacks(), (std::vector<TWKPageCallback>{{"bg1", 1, "late", false}}));
  // The answer can be recorded before the worker has left its function, so the queue is drained
  // before the fixture destroys the plug-in.
  twk::BackgroundQueue::shared().waitUntilIdle();
}

TEST_F(CommandDelegateTest, EvalJsWrapsTheStatementAndDefersIt) {
  delegate->evalJs("fire('resume')");
  EXPECT_TRUE(evaluations().empty());
  loop->runUntilIdle();
  EXPECT_EQ(
      evaluations(),
      (std::vector<std::string>{
          "if(typeof "
          "tanwick!=='undefined')try{tanwick.require('tanwick/exec').nativeEvalAndFetch(function(){fire('resume')})}"
          "catch(e){console.log('exception nativeEvalAndFetch : '+e);};"}));

  // Not scheduled: evaluated before the call returns, even outside a pass.
  delegate->evalJs("fire('pause')", false);
  EXPECT_EQ(host.engine()->evaluatedScripts(), (std::vector<std::string>{"fire('resume')", "fire('pause')"}));

  // From a background thread: on the main thread, on a later turn.
  twk::BackgroundQueue::shared().async([delegate = delegate] { delegate->evalJs("fire('bg')"); });
  ASSERT_TRUE(loop->runUntil([&] { return evaluations().size() == 3; }));
  EXPECT_EQ(host.engine()->evaluatedScripts().back(), "fire('bg')");
}

TEST_F(CommandDelegateTest, TextsReturnedByEvaluationsAreBatchesOfCommands) {
  // Sets what the next evaluation returns. The call for "first" receives this text, and its
  // completion queues it as a batch and starts a pass.
  host.engine()->answerNext(TWKRecordingEngine::Answer::value(R"([["n1","Answering","answer",["next"]]])"));
  send(TWKPluginResult::resultWithStatus(TWKCommandStatusOK), "first");
  // The returned batch ran in a pass, so its answer went out at once.
  EXPECT_EQ(host.callbacks(), (std::vector<TWKPageCallback>{{"first", 1, nullptr, false}, {"n1", 1, "next", false}}));
  // One call for "first" and one for "n1", already made when the action's answer call returned.
  EXPECT_EQ(plugin->callsWhenAnswered, (std::vector<size_t>{2}));

  host.engine()->answerNext(TWKRecordingEngine::Answer::value(R"([["e1","Answering","answer",["from event"]]])"));
  delegate->evalJs("fire('x')");
  loop->runUntilIdle();
  EXPECT_EQ(host.callbacks().back(), (TWKPageCallback{"e1", 1, "from event", false}));
}

TEST_F(CommandDelegateTest, GivesPluginsTheHostsSettingsRegistryAndTransformer) {
  host.viewController()->setSettings(Json::object({{"fullscreen", "true"}}));
  EXPECT_EQ(delegate->settings(), Json::object({{"fullscreen", "true"}}));
  // Registered as "Answering", so the lookup must ignore case.
  EXPECT_EQ(delegate->getCommandInstance("ANSWERING"), plugin);
  EXPECT_FALSE(delegate->getCommandInstance("nobody"));

  EXPECT_FALSE(delegate->urlTransformer());
  delegate->setUrlTransformer([](const twk::Url& url) { return *url.resolve("other"); });
  EXPECT_EQ(delegate->urlTransformer()(*twk::Url::parse("app://localhost/a/b")).absoluteString(),
            "app://localhost/a/other");
}

TEST(CommandDelegateWithoutHost, NothingReachesThePage) {
  auto loop = twk::HeadlessRunLoop::install();
  std::shared_ptr<TWKRecordingEngine> engine;
  std::shared_ptr<TWKCommandDelegateImpl> delegate;
  {
    TWKTestHost host;
    engine = host.engine();
    delegate = host.viewController()->commandDelegate();
    // Sent outside a pass, so the answer is still waiting when the host goes out of scope. The
    // loop then runs it with no host left, and the engine, kept alive by the test, must show no
    // call.
    delegate->sendPluginResult(TWKPluginResult::resultWithStatus(TWKCommandStatusOK), "cb");
  }
  loop->runUntilIdle();
  EXPECT_TRUE(engine->calls().empty());
  EXPECT_EQ(delegate->settings(), Json::object());
  EXPECT_FALSE(delegate->getCommandInstance("anything"));
  EXPECT_FALSE(delegate->pathForResource("index.html"));
}

class PathForResourceTest : public testing::Test {
 protected:
  void SetUp() override {
    // The file secret.txt really exists next to the web folder, so when a path to it yields
    // nothing, that cannot be put down to a missing file.
    for (const char* file : {"www/index.html", "www/css/app.css", "secret.txt"}) {
      std::filesystem::create_directories((bundle / file).parent_path());
      std::ofstream(bundle / file) << "x";
    }
    host.viewController()->setBundleDirectory(bundle.string());
    host.viewController()->setWwwFolderName("www");
  }
  void TearDown() override { std::filesystem::remove_all(bundle); }

  std::shared_ptr<twk::HeadlessRunLoop> loop = twk::HeadlessRunLoop::install();
  // The seed and the fixture's address go into the name to make a clash with another test's or
  // run's folder unlikely, as TearDown deletes the whole tree.
  std::filesystem::path bundle = std::filesystem::temp_directory_path() /
                                 ("twk-bundle-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                  "-" + std::to_string(reinterpret_cast<uintptr_t>(this)));
  TWKTestHost host;
};

TEST_F(PathForResourceTest, FindsFilesOfTheWebFolderInsideTheBundle) {
  auto delegate = host.viewController()->commandDelegate();
  struct Case {
    const char* path;
    std::optional<std::string> expected;
  };
  // A leading slash still means the web folder, and a folder is found as "css" but not as "css/".
  // Going up is accepted while the result stays inside: "css/../index.html" comes back as
  // www/index.html, with the dots resolved.
  const Case cases[] = {
      {"index.html", "www/index.html"},
      {"css/app.css", "www/css/app.css"},
      {"/index.html", "www/index.html"},
      {"css", "www/css"},
      {"missing.html", std::nullopt},
      {"css/", std::nullopt},
      {"", std::nullopt},
      // Never outside the bundle.
      {"../secret.txt", std::nullopt},
      {"../../../../../../etc/passwd", std::nullopt},
      {"css/../index.html", "www/index.html"},
  };
  for (const auto& c : cases) {
    auto path = delegate->pathForResource(c.path);
    EXPECT_EQ(path, c.expected ? std::optional<std::string>((bundle / *c.expected).string()) : std::nullopt) << c.path;
  }
}

#include "plugins/device/native_storage.hpp"
#include "platform/foundation/descriptor_limit_testing.hpp"

#include "platform/foundation/file_manager_full_disk_testing.hpp"
#include "platform/foundation/log.hpp"
#include "platform/foundation/sqlite_database.hpp"
#include "platform/foundation/user_defaults_test_fixture.hpp"
#include "plugins/device/native_storage_recording_delegate.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>

namespace {

// Each value is turned into a Json first, so args(nullptr) is the list [null] while args() is the
// empty list. The actions' checks for missing arguments are tested with both.
template <typename... Values>
Json args(Values&&... values) {
  return Json::array({Json(std::forward<Values>(values))...});
}

// An answer as the page receives it: the status and the message's JSON text.
struct Reply {
  unsigned status;
  std::string message;
  bool operator==(const Reply&) const = default;
};

// Lets a failed comparison print both replies in readable form.
std::ostream& operator<<(std::ostream& out, const Reply& reply) {
  return out << "status " << reply.status << ", message " << reply.message;
}

// A result without JSON text shows up as "?", which matches none of the expected messages.
Reply replyOf(const TWKPluginResult::Ptr& result) {
  return {result->status(), result->argumentsAsJSON().value_or("?")};
}

class NativeStorageTest : public twk::UserDefaultsTest {
 protected:
  void SetUp() override {
    UserDefaultsTest::SetUp();
    storage_ = makePlugin();
  }

  std::shared_ptr<NativeStorage> makePlugin() {
    auto plugin = std::make_shared<NativeStorage>();
    // The storage actions touch no web view, so a null engine will do. The delegate is essential:
    // without one, perform returns before it queues anything.
    plugin->initWithWebViewEngine(nullptr);
    plugin->setCommandDelegate(delegate_);
    return plugin;
  }

  // Runs the action as the command queue does and answers the callback identifier.
  std::string send(NativeStorage& plugin, const std::string& action, Json arguments) {
    // The counter belongs to the fixture, not to the plugin, so callback identifiers stay distinct
    // when several plugins share the delegate.
    std::string callbackId = "NativeStorage" + std::to_string(++sent_);
    // This command ends with the call, often before the work has run; the queued task works on its
    // own copy.
    const TWKInvokedUrlCommand command(std::move(arguments), callbackId, "NativeStorage", action);
    const auto* run = plugin.actions().find(action);
    EXPECT_NE(run, nullptr) << action;
    if (run) (*run)(plugin, command);
    return callbackId;
  }

  // Every answer to the callback identifier, once all background work is done.
  std::vector<Reply> repliesTo(const std::string& callbackId) {
    // Without the wait an answer still on its way would be missed.
    delegate_->waitUntilIdle();
    std::vector<Reply> replies;
    for (const auto& answer : delegate_->answers()) {
      // All matches are collected, not just the first, so that a second answer to one command is
      // noticed.
      if (answer.callbackId == callbackId) replies.push_back(replyOf(answer.result));
    }
    return replies;
  }

  Reply call(NativeStorage& plugin, const std::string& action, Json arguments) {
    const auto replies = repliesTo(send(plugin, action, std::move(arguments)));
    EXPECT_EQ(replies.size(), 1u) << action << " must answer exactly once";
    // Without an answer the caller gets a reply that matches no expected one, so its comparison
    // fails instead of reading an empty list.
    return replies.empty() ? Reply{99, "no answer"} : replies.front();
  }

  std::shared_ptr<NativeStorageRecordingDelegate> delegate_ = std::make_shared<NativeStorageRecordingDelegate>();
  std::shared_ptr<NativeStorage> storage_;
  int sent_ = 0;
};

// Keeps background work until `release`, which runs it on the calling thread, so that
// the actions sent before it wait together as those of one turn do; and notes, at each
// answer, which keys another connection to the store's file finds committed.
class HeldWorkDelegate : public NativeStorageRecordingDelegate {
 public:
  explicit HeldWorkDelegate(std::filesystem::path file) : file_(std::move(file)) {}

  void runInBackground(std::function<void()> work) override { held_.push_back(std::move(work)); }
  void sendPluginResult(const TWKPluginResult::Ptr& result, const std::optional<std::string>& callbackId) override {
    committedKeys.push_back(committedKeysNow());
    NativeStorageRecordingDelegate::sendPluginResult(result, callbackId);
  }

  void release() {
    for (auto& work : std::exchange(held_, {})) work();
  }
  std::string committedKeysNow() const {
    twk::SqliteDatabase reader(file_.string());
    return reader.queryText("SELECT group_concat(key, ',') FROM (SELECT key FROM preferences ORDER BY key)")
        .value_or("");
  }

  std::vector<std::string> committedKeys;

 private:
  std::filesystem::path file_;
  std::vector<std::function<void()>> held_;
};

constexpr unsigned OK = TWKCommandStatusOK;
constexpr unsigned Error = TWKCommandStatusError;

// One row of a scripted run: the action, what the page passes and the reply it must get. Rows
// share a store, so their order is part of the test.
struct Step {
  const char* action;
  Json arguments;
  Reply reply;
};

TEST_F(NativeStorageTest, EveryActionAnswersAsThePageExpects) {
  // A registered default is visible without being stored, which is why this key is listed by keys
  // both before and after clear.
  twk::UserDefaults::standardUserDefaults()->registerDefaults({{"registered", true}});
  // The form in which bytes travel to and from the page. putString must answer it unchanged, while
  // getString finds no text in it.
  const Json arrayBuffer = {{"TWKType", "ArrayBuffer"}, {"data", "AQI="}};
  // Later rows depend on earlier ones. The refused setItem with null leaves the item readable in
  // the next row. The list of keys near the end lacks "s", which was removed, and "gone", which a
  // null value took away. It also lacks "only a key", whose setItem was refused.
  const Step steps[] = {
      {"getBoolean", args("never"), {OK, "false"}},
      {"getInt", args("never"), {OK, "0"}},
      {"getDouble", args("never"), {OK, "0.0"}},
      {"getString", args("never"), {OK, "null"}},
      {"getItem", args("never"), {Error, "2"}},
      {"putBoolean", args("flag", false), {OK, "false"}},
      {"getBoolean", args("flag"), {OK, "false"}},
      {"putBoolean", args("flag", true), {OK, "true"}},
      {"getBoolean", args("flag"), {OK, "true"}},
      {"putInt", args("n", 5), {OK, "5"}},
      {"getInt", args("n"), {OK, "5"}},
      {"getString", args("n"), {OK, "\"5\""}},
      {"getItem", args("n"), {OK, "\"5\""}},
      {"putInt", args("n", 7.9), {OK, "7"}},
      {"putDouble", args("d", 2.5), {OK, "2.5"}},
      {"getDouble", args("d"), {OK, "2.5"}},
      {"getInt", args("d"), {OK, "2"}},
      {"putString", args("s", "say \"hi\" — ünï"), {OK, "\"say \\\"hi\\\" — ünï\""}},
      {"getString", args("s"), {OK, "\"say \\\"hi\\\" — ünï\""}},
      {"setItem", args("item", "{\"a\":[1,2]}"), {OK, "\"{\\\"a\\\":[1,2]}\""}},
      {"setItem", args("item", nullptr), {Error, "3"}},
      {"getItem", args("item"), {OK, "\"{\\\"a\\\":[1,2]}\""}},
      {"setItem", args(nullptr, "x"), {Error, "3"}},
      {"setItem", args("only a key"), {Error, "3"}},
      {"getItem", args(), {Error, "3"}},
      {"remove", args("never"), {OK, "null"}},
      {"remove", args("s"), {OK, "null"}},
      {"getString", args("s"), {OK, "null"}},
      {"putString", args("gone", "x"), {OK, "\"x\""}},
      {"putString", args("gone", nullptr), {OK, "null"}},
      {"getString", args("gone"), {OK, "null"}},
      {"putString", args("bytes", arrayBuffer), {OK, arrayBuffer.dump()}},
      {"getString", args("bytes"), {OK, "null"}},
      {"putBoolean", args(), {Error, "\"Reference was null\""}},
      {"getBoolean", args(nullptr), {Error, "\"Reference was null\""}},
      {"putInt", args(42, 1), {Error, "\"Reference was null\""}},
      {"getInt", args(), {Error, "\"Reference was null\""}},
      {"putDouble", args(), {Error, "\"Reference was null\""}},
      {"getDouble", args(), {Error, "\"Reference was null\""}},
      {"putString", args(nullptr, "x"), {Error, "\"Reference was null\""}},
      {"getString", args(), {Error, "\"Reference was null\""}},
      {"remove", args(), {Error, "\"Reference was null\""}},
      {"initWithSuiteName", args(), {Error, "\"Reference or SuiteName was null\""}},
      {"initWithSuiteName", args(""), {Error, "\"Reference or SuiteName was null\""}},
      {"keys", args(), {OK, "[\"bytes\",\"d\",\"flag\",\"item\",\"n\",\"registered\"]"}},
      {"clear", args(), {OK, "null"}},
      {"keys", args(), {OK, "[\"registered\"]"}},
  };
  for (const auto& step : steps) {
    EXPECT_EQ(call(*storage_, step.action, step.arguments), step.reply) << step.action << " " << step.arguments;
  }
  // Both attempts to choose a suite in the rows above were refused.
  EXPECT_FALSE(storage_->suiteName()) << "a refused suite leaves the application's store in use";
}

TEST_F(NativeStorageTest, WritesLandInTheOrderThePageSentThem) {
  std::vector<std::string> ids;
  std::vector<std::string> expected;
  // Nothing waits inside the loop, so the order rests on the plugin's queue alone. Every tenth
  // write is followed by a read: after i = 9 it must find "v9", neither an older value nor a later
  // one. This makes 120 writes and 12 reads, 132 answers in all.
  for (int i = 0; i < 120; ++i) {
    const std::string value = "v" + std::to_string(i);
    ids.push_back(send(*storage_, "putString", args("k", value)));
    expected.push_back(Json(value).dump());
    if (i % 10 == 9) {
      ids.push_back(send(*storage_, "getString", args("k")));
      expected.push_back(Json(value).dump());
    }
  }
  delegate_->waitUntilIdle();
  const auto answers = delegate_->answers();
  // The loop below indexes both lists by the same position, so the test stops here if their
  // lengths differ.
  ASSERT_EQ(answers.size(), ids.size());
  for (size_t i = 0; i < answers.size(); ++i) {
    // Answers are compared by position, which checks the order they were sent in as well as their
    // content.
    EXPECT_EQ(answers[i].callbackId, ids[i]);
    EXPECT_EQ(replyOf(answers[i].result), (Reply{OK, expected[i]}));
  }
  EXPECT_EQ(twk::UserDefaults::standardUserDefaults()->stringForKey("k"), "v119");
}

TEST_F(NativeStorageTest, PutsSentTogetherShareOneCommitAndAreAnsweredAfterIt) {
  ASSERT_EQ(call(*storage_, "putString", args("seed", "s")), (Reply{OK, "\"s\""}));
  std::filesystem::path log = standardFile();
  log += "-wal";
  const auto logBefore = std::filesystem::file_size(log);
  auto held = std::make_shared<HeldWorkDelegate>(standardFile());
  auto plugin = std::make_shared<NativeStorage>();
  plugin->initWithWebViewEngine(nullptr);
  plugin->setCommandDelegate(held);
  const Step steps[] = {
      {"putString", args("a", "1"), {OK, "\"1\""}},
      {"putInt", args("n", 2), {OK, "2"}},
      {"putBoolean", args(nullptr, true), {Error, "\"Reference was null\""}},
      {"putBoolean", args("t", true), {OK, "true"}},
      {"getString", args("a"), {OK, "\"1\""}},
      {"setItem", args("b", "x"), {OK, "\"x\""}},
      {"putString", args("a", nullptr), {OK, "null"}},
  };
  std::vector<std::string> ids;
  for (const auto& step : steps) ids.push_back(send(*plugin, step.action, step.arguments));
  EXPECT_TRUE(held->answers().empty()) << "nothing is answered before its commit";
  EXPECT_EQ(held->committedKeysNow(), "seed");
  held->release();

  const auto answers = held->answers();
  ASSERT_EQ(answers.size(), std::size(steps));
  // Puts next to each other are one commit; a refused one answers in its place, between
  // two commits, as the read does.
  const std::vector<std::string> committed = {"a,n,seed",   "a,n,seed",   "a,n,seed",  "a,n,seed,t",
                                              "a,n,seed,t", "b,n,seed,t", "b,n,seed,t"};
  for (size_t i = 0; i < answers.size(); ++i) {
    EXPECT_EQ(answers[i].callbackId, ids[i]) << "answers keep the order of the actions";
    EXPECT_EQ(replyOf(answers[i].result), steps[i].reply) << steps[i].action;
    EXPECT_EQ(held->committedKeys[i], committed[i]) << "committed when " << steps[i].action << " was answered";
  }
  // Each commit of one small table's changes adds one page to the write-ahead log.
  const auto pageSize = std::stoul(twk::SqliteDatabase(standardFile().string()).queryText("PRAGMA page_size").value());
  EXPECT_EQ(std::filesystem::file_size(log) - logBefore, 3 * (pageSize + 24)) << "three commits for five puts";
}

TEST_F(NativeStorageTest, ACommitThatFailsIsAnErrorForEachOfItsPuts) {
  ASSERT_EQ(call(*storage_, "putString", args("k", "stored")), (Reply{OK, "\"stored\""}));
  auto held = std::make_shared<HeldWorkDelegate>(standardFile());
  auto plugin = std::make_shared<NativeStorage>();
  plugin->initWithWebViewEngine(nullptr);
  plugin->setCommandDelegate(held);
  const Step steps[] = {
      {"putString", args("k", "never stored"), {Error, "\"Write has failed\""}},
      {"putDouble", args("d", 1.5), {Error, "\"Write has failed\""}},
      {"setItem", args("i", "never stored"), {Error, "1"}},
  };
  std::filesystem::path log = standardFile();
  log += "-wal";
  {
    twk::testing::FullDiskAfter full(std::filesystem::file_size(log));
    twk::LogCapture capture;
    for (const auto& step : steps) send(*plugin, step.action, step.arguments);
    held->release();
  }
  const auto answers = held->answers();
  ASSERT_EQ(answers.size(), std::size(steps));
  for (size_t i = 0; i < answers.size(); ++i) {
    EXPECT_EQ(replyOf(answers[i].result), steps[i].reply) << steps[i].action;
  }
  EXPECT_EQ(held->committedKeysNow(), "k");
  EXPECT_EQ(call(*storage_, "getString", args("k")), (Reply{OK, "\"stored\""}));
}

TEST_F(NativeStorageTest, ASuiteIsSharedAndClearedApartFromTheApplicationStore) {
  // Issued back to back: the write runs after the suite is chosen.
  const auto choose = send(*storage_, "initWithSuiteName", args("group.example.shared"));
  const auto write = send(*storage_, "putString", args("where", "suite"));
  // Choosing a suite answers with the status for no result, but it does answer, and exactly once.
  EXPECT_EQ(repliesTo(choose), std::vector<Reply>{(Reply{TWKCommandStatusNoResult, "null"})});
  EXPECT_EQ(repliesTo(write), std::vector<Reply>{(Reply{OK, "\"suite\""})});
  EXPECT_EQ(storage_->suiteName(), "group.example.shared");

  // A second plugin of the same application has no suite chosen, so it reads the application's own
  // store and does not find the suite's value.
  auto application = makePlugin();
  EXPECT_EQ(call(*application, "getString", args("where")), (Reply{OK, "null"}));
  EXPECT_EQ(call(*application, "putString", args("where", "application")), (Reply{OK, "\"application\""}));

  // Another application of the group sees the suite's value.
  twk::UserDefaults::setApplicationIdentifier("org.example.other");
  auto other = makePlugin();
  EXPECT_EQ(call(*other, "initWithSuiteName", args("group.example.shared")).status, TWKCommandStatusNoResult);
  EXPECT_EQ(call(*other, "getString", args("where")), (Reply{OK, "\"suite\""}));

  // Clearing with the suite selected clears the suite, not the application's store.
  EXPECT_EQ(call(*storage_, "clear", args()), (Reply{OK, "null"}));
  // The second application's plugin must see that the first one's clear has emptied the suite.
  EXPECT_EQ(call(*other, "keys", args()), (Reply{OK, "[]"}));
  // The first application's identifier has to be back before the next read, because the plugin
  // asks for the standard store at every action and would otherwise get the other application's.
  twk::UserDefaults::setApplicationIdentifier(kApplication);
  EXPECT_EQ(call(*application, "getString", args("where")), (Reply{OK, "\"application\""}));
}

TEST_F(NativeStorageTest, ValuesOutliveThePluginAndTheOpenStore) {
  EXPECT_EQ(call(*storage_, "putInt", args("count", 3)).status, OK);
  EXPECT_EQ(call(*storage_, "setItem", args("doc", "{\"x\":1}")).status, OK);
  storage_.reset();
  // Dropping the open store makes the next plugin read from the file, so a value held only in
  // memory would be lost here.
  twk::UserDefaults::resetStandardUserDefaults();

  auto restarted = makePlugin();
  EXPECT_EQ(call(*restarted, "getInt", args("count")), (Reply{OK, "3"}));
  EXPECT_EQ(call(*restarted, "getItem", args("doc")), (Reply{OK, "\"{\\\"x\\\":1}\""}));
}

TEST_F(NativeStorageTest, WritesThatDoNotReachTheDiskAreReportedAsFailures) {
  // The data root is a plain file: the store has nowhere to keep values.
  const auto blocked = root_ / "blocked";
  // The stream is a temporary that closes at the end of the statement, so the file is complete
  // before it becomes the data root.
  std::ofstream(blocked) << "file";
  twk::UserDefaults::setDataRoot(blocked);
  // Each writing action has its own way to report the failure: a text for the typed ones, remove
  // and clear, and the code 1 for setItem.
  const Step steps[] = {
      {"putBoolean", args("k", true), {Error, "\"Write has failed\""}},
      {"putInt", args("k", 1), {Error, "\"Write has failed\""}},
      {"putDouble", args("k", 1.5), {Error, "\"Write has failed\""}},
      {"putString", args("k", "v"), {Error, "\"Write has failed\""}},
      {"setItem", args("k", "v"), {Error, "1"}},
      {"remove", args("k"), {Error, "\"Remove has failed\""}},
      {"clear", args(), {Error, "\"Clear has failed\""}},
  };
  for (const auto& step : steps) {
    EXPECT_EQ(call(*storage_, step.action, step.arguments), step.reply) << step.action;
  }
  // Reading still answers OK. The null shows that the refused "v" was not kept in memory and
  // passed off as stored.
  EXPECT_EQ(call(*storage_, "getString", args("k")), (Reply{OK, "null"})) << "a failed write is read back";
}

TEST_F(NativeStorageTest, OnAFullDiskTheStoredValuesStayAndFailedOnesAreNotServed) {
  // These writes also create the log whose size is measured below, so the test cannot go on
  // without them.
  ASSERT_EQ(call(*storage_, "putString", args("k", "stored")), (Reply{OK, "\"stored\""}));
  ASSERT_EQ(call(*storage_, "putInt", args("n", 1)), (Reply{OK, "1"}));
  // The log lies beside the store's file, under the same name with "-wal" added. The += joins the
  // text without a path separator.
  std::filesystem::path log = standardFile();
  log += "-wal";
  {
    // Every commit goes to the write-ahead log first, which now cannot grow.
    twk::testing::FullDiskAfter full(std::filesystem::file_size(log));
    twk::LogCapture capture;
    // Each failed write is followed by a read that must give the old value. The key "n" stays 1
    // through a failed put, and the list of keys shows that neither the failed remove nor the
    // failed clear took anything away.
    const Step steps[] = {
        {"putString", args("k", "never stored"), {Error, "\"Write has failed\""}},
        {"getString", args("k"), {OK, "\"stored\""}},
        {"setItem", args("k", "never stored"), {Error, "1"}},
        {"getItem", args("k"), {OK, "\"stored\""}},
        {"putInt", args("n", 2), {Error, "\"Write has failed\""}},
        {"getInt", args("n"), {OK, "1"}},
        {"remove", args("n"), {Error, "\"Remove has failed\""}},
        {"clear", args(), {Error, "\"Clear has failed\""}},
        {"keys", args(), {OK, "[\"k\",\"n\"]"}},
    };
    for (const auto& step : steps) {
      EXPECT_EQ(call(*storage_, step.action, step.arguments), step.reply) << step.action << " " << step.arguments;
    }
  }
  // Opening the file afresh, with the limit lifted, shows that the failed commits left no damage
  // on disk either.
  twk::UserDefaults::resetStandardUserDefaults();
  EXPECT_EQ(call(*makePlugin(), "getString", args("k")), (Reply{OK, "\"stored\""}));
}

TEST_F(NativeStorageTest, AStoreThatCannotBeOpenedForNowKeepsItsFile) {
  ASSERT_EQ(call(*storage_, "putString", args("k", "stored")), (Reply{OK, "\"stored\""}));
  twk::UserDefaults::resetStandardUserDefaults();
  {
    // Out of file descriptors while the store is opened again.
    twk::LogCapture capture;
    twk::testing::NoFreeDescriptors none;
    const Reply write = call(*storage_, "putString", args("other", "x"));
    none.release();
    EXPECT_EQ(write, (Reply{Error, "\"Write has failed\""}));
  }
  EXPECT_EQ(call(*storage_, "getString", args("k")), (Reply{OK, "\"stored\""}));
  twk::UserDefaults::resetStandardUserDefaults();
  EXPECT_EQ(call(*makePlugin(), "getString", args("k")), (Reply{OK, "\"stored\""}));
}

}  // namespace

#include "host/testing/recording_engine.hpp"

#include "host/command_delegate_impl.hpp"

#include "platform/headless/headless_run_loop.hpp"

#include <gtest/gtest.h>

namespace {

struct Completed {
  std::optional<Json> result;
  std::optional<std::string> error;
};

}  // namespace

TEST(RecordingEngine, CompletesEvaluationsOnALaterTurnWithScriptedAnswers) {
  auto loop = twk::HeadlessRunLoop::install();
  TWKRecordingEngine engine;
  engine.answerNext(TWKRecordingEngine::Answer::value("[]"));
  engine.answerNext(TWKRecordingEngine::Answer::failure("ReferenceError"));
  engine.setResponder([](const std::string& js) { return TWKRecordingEngine::Answer::value(Json(js.size())); });

  std::vector<Completed> completed;
  auto record = [&](const std::optional<Json>& result, const std::optional<twk::WebError>& error) {
    completed.push_back({result, error ? std::optional(error->localizedDescription) : std::nullopt});
  };
  engine.evaluateJavaScript("first", record);
  engine.evaluateJavaScript("second", record);
  engine.evaluateJavaScript("third!", record);
  engine.evaluateJavaScript("no completion", nullptr);
  EXPECT_TRUE(completed.empty());
  loop->runUntilIdle();

  ASSERT_EQ(completed.size(), 3u);
  EXPECT_EQ(completed[0].result, Json("[]"));
  EXPECT_FALSE(completed[0].error);
  EXPECT_FALSE(completed[1].result);
  EXPECT_EQ(completed[1].error, "ReferenceError");
  EXPECT_EQ(completed[2].result, Json(6));
  EXPECT_EQ(engine.evaluations(), (std::vector<std::string>{"first", "second", "third!", "no completion"}));
}

TEST(RecordingEngine, RecordsLoadsAndReadsBackWhatReachedThePage) {
  auto loop = twk::HeadlessRunLoop::install();
  TWKRecordingEngine engine;
  const auto page = *twk::Url::parse("app://localhost/index.html");
  auto first = engine.loadRequest(twk::URLRequest{page});
  auto second = engine.loadHTMLString("<p>x</p>", std::nullopt);
  ASSERT_TRUE(first && second);
  EXPECT_NE(*first, *second);
  ASSERT_EQ(engine.loadedRequests().size(), 1u);
  EXPECT_EQ(engine.loadedRequests()[0].url, page);
  ASSERT_EQ(engine.loadedHTMLStrings().size(), 1u);
  EXPECT_EQ(engine.loadedHTMLStrings()[0].html, "<p>x</p>");
  EXPECT_FALSE(engine.URL());

  engine.callJavaScript(TWKCommandDelegateImpl::kCallbackFunctionBody,
                        {{"callbackId", "cb"}, {"status", 1}, {"message", {2}}, {"keepCallback", 1}}, nullptr);
  engine.callJavaScript("return 1;", {{"callbackId", "other"}, {"status", 1}, {"message", 0}, {"keepCallback", 0}},
                        nullptr);
  engine.evaluateJavaScript(
      "if(typeof "
      "tanwick!=='undefined')try{tanwick.require('tanwick/exec').nativeEvalAndFetch(function(){go()})}catch(e)"
      "{console.log('exception nativeEvalAndFetch : '+e);};",
      nullptr);
  EXPECT_EQ(engine.callbacks(), (std::vector<TWKPageCallback>{{"cb", 1, Json::array({2}), true}}));
  EXPECT_EQ(engine.evaluatedScripts(), (std::vector<std::string>{"go()"}));

  engine.clearRecords();
  EXPECT_TRUE(engine.evaluations().empty());
  EXPECT_TRUE(engine.calls().empty());
  EXPECT_TRUE(engine.loadedRequests().empty());
}

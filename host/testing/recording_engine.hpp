#pragma once
// A web view engine for tests: records every load, evaluation and function call, answers
// evaluations and calls with scripted values, and completes them on a later turn of the main
// run loop as a real web view does. Main thread only, like a real engine.
//
//   auto engine = std::make_shared<TWKRecordingEngine>();
//   engine->answerNext(TWKRecordingEngine::Answer::value("[]"));   // next evaluation returns "[]"
//   ...
//   loop->runUntilIdle();                                          // completions run here
//   EXPECT_EQ(engine->callbacks()[0].status, TWKCommandStatusOK);
#include "host/testing/page_callbacks.hpp"
#include "host/web_view_engine_protocol.hpp"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class TWKRecordingEngine : public TWKWebViewEngineProtocol {
 public:
  // What an evaluation completes with.
  struct Answer {
    std::optional<Json> result;  // absent: the statement's value was undefined
    std::optional<twk::WebError> error;

    static Answer value(Json result) { return Answer{std::move(result), std::nullopt}; }
    static Answer undefined() { return Answer{}; }
    static Answer failure(std::string description) {
      return Answer{std::nullopt, twk::WebError{"", 0, std::move(description), false}};
    }
  };
  using Responder = std::function<Answer(const std::string& javaScript)>;

  struct LoadedHTML {
    std::string html;
    std::optional<twk::Url> baseURL;
  };

  TWKRecordingEngine();

  // Answers for the coming evaluations, oldest first. When none is queued the
  // responder answers (by default: undefined).
  void answerNext(Answer answer);
  void setResponder(Responder responder);
  // What canLoadRequest answers (true by default).
  void setCanLoad(bool canLoad) { canLoad_ = canLoad; }

  // A function the host called in the page.
  struct Call {
    std::string functionBody;
    Json arguments;
  };

  // Every statement evaluated, in order.
  const std::vector<std::string>& evaluations() const { return evaluations_; }
  // Every function called, in order.
  const std::vector<Call>& calls() const { return calls_; }
  // The answers among the calls, read back.
  std::vector<TWKPageCallback> callbacks() const;
  // The plug-ins' own statements among them (those evaluated through evalJs), unwrapped.
  std::vector<std::string> evaluatedScripts() const;
  const std::vector<twk::URLRequest>& loadedRequests() const { return loadedRequests_; }
  const std::vector<LoadedHTML>& loadedHTMLStrings() const { return loadedHTMLStrings_; }
  const std::vector<Json>& updates() const { return updates_; }
  // Forgets what was recorded (not the scripted answers).
  void clearRecords();

  std::optional<TWKNavigation> loadRequest(const twk::URLRequest& request) override;
  std::optional<TWKNavigation> loadHTMLString(const std::string& html, const std::optional<twk::Url>& baseURL) override;
  void evaluateJavaScript(const std::string& javaScript, EvaluationCompletion completion) override;
  // Answered as an evaluation is, from the same queue of answers; the responder hears the
  // function's body.
  void callJavaScript(const std::string& functionBody, Json arguments, EvaluationCompletion completion) override;
  // The URL of the last load (a request's URL or an HTML text's base URL).
  std::optional<twk::Url> URL() const override { return url_; }
  bool canLoadRequest(const twk::URLRequest&) const override { return canLoad_; }
  void updateWithInfo(const Json& info) override { updates_.push_back(info); }
  std::shared_ptr<twk::View> engineWebView() const override { return webView_; }

 private:
  // Completes with the next scripted answer, or the responder's.
  void answer(const std::string& javaScript, EvaluationCompletion completion);

  std::shared_ptr<twk::View> webView_;
  std::deque<Answer> answers_;
  Responder responder_;
  bool canLoad_ = true;
  TWKNavigation nextNavigation_ = 1;
  std::optional<twk::Url> url_;
  std::vector<std::string> evaluations_;
  std::vector<Call> calls_;
  std::vector<twk::URLRequest> loadedRequests_;
  std::vector<LoadedHTML> loadedHTMLStrings_;
  std::vector<Json> updates_;
};

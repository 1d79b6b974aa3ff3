#include "host/testing/recording_engine.hpp"

#include "platform/foundation/rule_checks.hpp"
#include "platform/foundation/run_loop.hpp"

TWKRecordingEngine::TWKRecordingEngine() : webView_(std::make_shared<twk::View>()) {}

void TWKRecordingEngine::answerNext(Answer answer) { answers_.push_back(std::move(answer)); }

void TWKRecordingEngine::setResponder(Responder responder) { responder_ = std::move(responder); }

std::vector<TWKPageCallback> TWKRecordingEngine::callbacks() const {
  std::vector<TWKPageCallback> callbacks;
  for (const auto& call : calls_) {
    if (auto callback = twk::callbackOf(call.functionBody, call.arguments)) callbacks.push_back(std::move(*callback));
  }
  return callbacks;
}

std::vector<std::string> TWKRecordingEngine::evaluatedScripts() const {
  std::vector<std::string> scripts;
  for (const auto& statement : evaluations_) {
    if (auto script = twk::unwrapEvalJs(statement)) scripts.push_back(std::move(*script));
  }
  return scripts;
}

// The last URL and the navigation counter are kept as well, so later navigations still get new
// numbers.
void TWKRecordingEngine::clearRecords() {
  evaluations_.clear();
  calls_.clear();
  loadedRequests_.clear();
  loadedHTMLStrings_.clear();
  updates_.clear();
}

std::optional<TWKNavigation> TWKRecordingEngine::loadRequest(const twk::URLRequest& request) {
  loadedRequests_.push_back(request);
  url_ = request.url;
  // Both kinds of load draw from one counter, so no two share a number.
  return nextNavigation_++;
}

std::optional<TWKNavigation> TWKRecordingEngine::loadHTMLString(const std::string& html,
                                                                const std::optional<twk::Url>& baseURL) {
  loadedHTMLStrings_.push_back(LoadedHTML{html, baseURL});
  // Without a base URL this clears the URL of an earlier load.
  url_ = baseURL;
  return nextNavigation_++;
}

void TWKRecordingEngine::evaluateJavaScript(const std::string& javaScript, EvaluationCompletion completion) {
  TWK_ASSERT_MAIN_THREAD();
  evaluations_.push_back(javaScript);
  answer(javaScript, std::move(completion));
}

void TWKRecordingEngine::callJavaScript(const std::string& functionBody, Json arguments,
                                        EvaluationCompletion completion) {
  TWK_ASSERT_MAIN_THREAD();
  calls_.push_back(Call{functionBody, std::move(arguments)});
  answer(functionBody, std::move(completion));
}

void TWKRecordingEngine::answer(const std::string& javaScript, EvaluationCompletion completion) {
  // Left as it is, this means undefined: neither a result nor an error.
  Answer answer;
  // Queued answers go first; the responder is not asked while any remain.
  if (!answers_.empty()) {
    answer = std::move(answers_.front());
    answers_.pop_front();
  } else if (responder_) {
    answer = responder_(javaScript);
  }
  // Comes after the choice, so a call without a completion still uses up a queued answer.
  if (!completion) return;
  // Both are moved into the closure because it runs after this function has returned.
  twk::mainRunLoop().post(
      [completion = std::move(completion), answer = std::move(answer)] { completion(answer.result, answer.error); });
}

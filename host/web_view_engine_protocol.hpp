#pragma once
// The engine interface through which the host and the plug-ins reach the page.
#include "platform/foundation/json.hpp"
#include "platform/foundation/url.hpp"
#include "platform/ui/view.hpp"
#include "platform/web/evaluation_completion.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// Identifies one navigation the engine started.
using TWKNavigation = std::uint64_t;

class TWKWebViewEngineProtocol {
 public:
  // The web view's own: the engine hands its evaluations to the web view as they are.
  using EvaluationCompletion = twk::EvaluationCompletion;

  virtual ~TWKWebViewEngineProtocol() = default;

  virtual std::optional<TWKNavigation> loadRequest(const twk::URLRequest& request) = 0;
  virtual std::optional<TWKNavigation> loadHTMLString(const std::string& html,
                                                      const std::optional<twk::Url>& baseURL) = 0;
  // Evaluates in the page's main frame; the completion (when given) runs on the main thread.
  virtual void evaluateJavaScript(const std::string& javaScript, EvaluationCompletion completion) = 0;
  // Calls a function with this body in the page's main frame, with the values of
  // `arguments` (an object) as its parameters of the same names; binary values arrive as
  // ArrayBuffers. Kept in one order with the evaluations.
  virtual void callJavaScript(const std::string& functionBody, Json arguments, EvaluationCompletion completion) = 0;
  virtual std::optional<twk::Url> URL() const = 0;
  virtual bool canLoadRequest(const twk::URLRequest& request) const = 0;
  // Keys: kTWKWebViewEngineScriptMessageHandlers, kTWKWebViewEngineWebViewPreferences,
  // kTWKWebViewEngineWKNavigationDelegate, kTWKWebViewEngineWKUIDelegate.
  virtual void updateWithInfo(const Json& info) = 0;
  virtual std::shared_ptr<twk::View> engineWebView() const = 0;
};

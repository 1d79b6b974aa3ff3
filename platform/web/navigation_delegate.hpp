#pragma once
// What a web view asks and tells about the navigations of its main frame.
#include "platform/web/navigation.hpp"
#include "platform/web/web_error.hpp"

#include <functional>
#include <optional>

namespace twk {

class WebView;

class NavigationDelegate {
 public:
  using DecisionHandler = std::function<void(NavigationActionPolicy)>;

  virtual ~NavigationDelegate() = default;

  // Asked for every navigation of any frame; the handler may be called later, once.
  virtual void decidePolicyForNavigationAction(WebView&, const NavigationAction&, DecisionHandler decisionHandler) {
    decisionHandler(NavigationActionPolicy::Allow);
  }
  virtual void didStartProvisionalNavigation(WebView&, std::optional<NavigationId>) {}
  virtual void didFinishNavigation(WebView&, std::optional<NavigationId>) {}
  // The load failed before the new page was committed.
  virtual void didFailProvisionalNavigation(WebView&, std::optional<NavigationId>, const WebError&) {}
  // The load failed after the new page was committed.
  virtual void didFailNavigation(WebView&, std::optional<NavigationId>, const WebError&) {}
  virtual void webContentProcessDidTerminate(WebView&) {}
};

}  // namespace twk

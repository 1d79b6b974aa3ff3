/*
 * Implements the parts of a web view that need no backend of their own: ending editing by a page
 * script, and creating the scroll view.
 */
#include "platform/web/web_view.hpp"

namespace twk {

bool WebView::endEditing(bool) {
  evaluateJavaScript(
      "if (document.activeElement && document.activeElement !== document.body) "
      "document.activeElement.blur();",
      nullptr);
  return true;
}

std::shared_ptr<View> WebView::scrollView() {
  // The scroll view holds the web view only weakly, so keeping it here makes no ownership cycle.
  // shared_from_this() needs the web view to be owned by a shared_ptr already.
  if (!scrollView_)
    scrollView_ = std::make_shared<WebScrollView>(std::static_pointer_cast<WebView>(shared_from_this()));
  return scrollView_;
}

}  // namespace twk

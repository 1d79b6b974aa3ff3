#include "platform/web/web_scroll_view.hpp"

#include "platform/web/web_view.hpp"

#include <charconv>
#include <string>

namespace twk {
namespace {

// The page keeps one pin at most, under a name of ours; scrolling back happens in the
// same turn as the scroll, before the page is drawn again.
constexpr const char* kPinPage =
    "(function () { if (window.__tanwickScrollPin) return; var pin = function () { window.scrollTo(0, 0); }; "
    "window.__tanwickScrollPin = pin; window.addEventListener('scroll', pin, true); pin(); })();";
constexpr const char* kUnpinPage =
    "(function () { var pin = window.__tanwickScrollPin; if (!pin) return; "
    "window.removeEventListener('scroll', pin, true); delete window.__tanwickScrollPin; })();";

std::string number(double value) {
  char text[400];  // room for any double written out in full
  return std::string(text, std::to_chars(text, text + sizeof text, value, std::chars_format::fixed).ptr);
}

}  // namespace

void WebScrollView::setContentOffset(Point offset) {
  const bool moved = offset != contentOffset();
  ScrollView::setContentOffset(offset);
  auto webView = webView_.lock();
  if (moved && webView)
    webView->evaluateJavaScript("window.scrollTo(" + number(offset.x) + ", " + number(offset.y) + ");", nullptr);
}

void WebScrollView::scrollToTop() {
  ScrollView::setContentOffset({contentOffset().x, 0});
  if (auto webView = webView_.lock()) webView->evaluateJavaScript("window.scrollTo(window.scrollX, 0);", nullptr);
}

void WebScrollView::setScrollEnabled(bool enabled) {
  if (enabled == isScrollEnabled()) return;
  ScrollView::setScrollEnabled(enabled);
  if (auto webView = webView_.lock()) webView->evaluateJavaScript(enabled ? kUnpinPage : kPinPage, nullptr);
}

}  // namespace twk

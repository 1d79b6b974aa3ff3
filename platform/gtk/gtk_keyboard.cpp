/*
 * Infers an on-screen keyboard from window sizes and posts notifications with its frames before
 * and after. A shrink at constant width first asks the visible page whether an editable element
 * has the focus, and the answer comes back through a callback. Until then the full size stays as
 * it was, since the keyboard's height is the difference from it. Once a keyboard counts as shown,
 * further resizes are judged by size alone.
 */
#include "platform/gtk/gtk_keyboard.hpp"

#include "platform/foundation/notification_center.hpp"
#include "platform/ui/keyboard.hpp"
#include "platform/ui/window.hpp"
#include "platform/web/web_view.hpp"

namespace twk {
namespace {

// The listed input types take no typed text, so focus on one of them does not count; other inputs
// do, one without a type included.
constexpr const char* kFocusIsEditable =
    "(function () { var e = document.activeElement; return !!e && (e.isContentEditable || "
    "(e.tagName === 'INPUT' && !/^(button|checkbox|color|file|hidden|image|radio|range|reset|submit)$/i.test(e.type)) "
    "|| e.tagName === 'TEXTAREA'); })()";

// The page the user is working in: the first visible web view of the window.
std::shared_ptr<WebView> visibleWebView(const std::shared_ptr<View>& view) {
  if (view->isHidden()) return nullptr;
  if (auto webView = std::dynamic_pointer_cast<WebView>(view)) return webView;
  for (const auto& subview : view->subviews())
    if (auto found = visibleWebView(subview)) return found;
  return nullptr;
}

}  // namespace

void GtkKeyboardWatcher::windowResized(Size size) {
  const unsigned resize = ++resizes_;
  const bool shorter = size.width == fullSize_.width && size.height < fullSize_.height;
  if (shown_) {
    if (shorter) {
      postWillShow(size);
    } else {
      // The frames are measured from the old full size, so it is replaced only after the post.
      postWillHide();
      fullSize_ = size;
    }
    return;
  }
  auto window = window_.lock();
  auto webView = window && shorter ? visibleWebView(window) : nullptr;
  if (!webView) {
    fullSize_ = size;
    return;
  }
  // The answer may come after the watcher is gone, so the callback holds it weakly.
  std::weak_ptr<GtkKeyboardWatcher> weak = shared_from_this();
  webView->evaluateJavaScript(kFocusIsEditable,
                              [weak, resize, size](const std::optional<Json>& result, const std::optional<WebError>&) {
                                auto self = weak.lock();
                                if (!self || self->resizes_ != resize) return;
                                if (result && result->is_boolean() && result->get<bool>()) {
                                  self->postWillShow(size);
                                } else {
                                  self->fullSize_ = size;
                                }
                              });
}

void GtkKeyboardWatcher::postWillShow(Size size) {
  // From 360 by 720 to 360 by 420 the keyboard goes from height 0 at y 720 to height 300 at y 420;
  // a further shrink to 380 starts from that frame and ends at height 340.
  const Rect before{{0, fullSize_.height - (shown_ ? keyboardHeight_ : 0)},
                    {fullSize_.width, shown_ ? keyboardHeight_ : 0}};
  shown_ = true;
  keyboardHeight_ = fullSize_.height - size.height;
  const Rect after{{0, size.height}, {size.width, keyboardHeight_}};
  NotificationCenter::defaultCenter().post(UIKeyboardWillShowNotification, nullptr, KeyboardFrames{before, after});
}

void GtkKeyboardWatcher::postWillHide() {
  const Rect before{{0, fullSize_.height - keyboardHeight_}, {fullSize_.width, keyboardHeight_}};
  const Rect after{{0, fullSize_.height}, {fullSize_.width, keyboardHeight_}};
  shown_ = false;
  keyboardHeight_ = 0;
  NotificationCenter::defaultCenter().post(UIKeyboardWillHideNotification, nullptr, KeyboardFrames{before, after});
}

}  // namespace twk

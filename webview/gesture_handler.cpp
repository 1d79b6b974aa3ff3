#include "webview/gesture_handler.hpp"

#include "host/settings.hpp"
#include "platform/foundation/log.hpp"
#include "platform/ui/scroll_view.hpp"
#include "platform/web/web_view.hpp"

#include <string_view>

namespace {

// These two preferences read "true" for text that begins with t, T, y, Y or a digit
// 1 to 9 (so "yes" and "2" count), unlike the host's boolean preferences.
bool leadingBoolValue(const Json& settings, std::string_view key) {
  auto value = tanwickSettingForKey(settings, key);
  if (!value) return false;
  if (value->is_boolean()) return value->get<bool>();
  if (value->is_number()) return value->get<double>() != 0;
  if (!value->is_string()) return false;
  const std::string text = value->get<std::string>();
  if (text.empty()) return false;
  const char first = text.front();
  return first == 't' || first == 'T' || first == 'y' || first == 'Y' || (first >= '1' && first <= '9');
}

}  // namespace

TWKGestureHandler::TWKGestureHandler() : TWKPlugin("TWKGestureHandler") {}

void TWKGestureHandler::pluginInitialize() { applyLongPressFix(); }

void TWKGestureHandler::applyLongPressFix() {
  auto delegate = commandDelegate();
  if (!delegate) return;
  const Json& settings = delegate->settings();
  if (!leadingBoolValue(settings, "suppresseslongpressgesture")) return;

  std::weak_ptr<TWKPlugin> weakSelf = weak_from_this();
  lpgr_ = std::make_shared<twk::LongPressGestureRecognizer>([weakSelf](twk::GestureRecognizer& recognizer) {
    if (auto self = std::static_pointer_cast<TWKGestureHandler>(weakSelf.lock()))
      self->handleLongPressGestures(recognizer);
  });
  lpgr_->setMinimumPressDuration(0.45f);
  lpgr_->setAllowableMovement(200);
  if (leadingBoolValue(settings, "suppresses3dtouchgesture")) lpgr_->setMinimumPressDuration(0.15f);

  auto web = webView();
  // A desktop web view draws its page itself, with no views inside it: the web view is
  // the view that holds the page's content.
  if (dynamic_cast<twk::WebView*>(web.get()) && web->subviews().empty()) {
    web->addGestureRecognizer(lpgr_);
    return;
  }
  if (!web || web->subviews().empty()) {
    twk::log("No webview subviews found, not applying the longpress fix.");
    return;
  }
  for (const auto& subview : web->subviews()) {
    if (!dynamic_cast<twk::ScrollView*>(subview.get())) continue;
    // The scroll view's first subview holds the page's content.
    if (!subview->subviews().empty()) subview->subviews().front()->addGestureRecognizer(lpgr_);
    return;
  }
}

void TWKGestureHandler::handleLongPressGestures(twk::GestureRecognizer&) {}

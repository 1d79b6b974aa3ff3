#include "plugins/device/status_bar.hpp"

#include "host/color_string.hpp"
#include "host/notifications.hpp"
#include "host/settings.hpp"
#include "host/view_controller.hpp"
#include "platform/foundation/ascii_case.hpp"
#include "platform/foundation/bundle.hpp"
#include "platform/foundation/run_loop.hpp"
#include "platform/ui/device.hpp"
#include "platform/ui/ui_backend.hpp"
#include "platform/ui/window.hpp"

#include <any>
#include <map>

namespace {

// Both values go to the controller as plain ints and are cast to twk::StatusBarStyle for the bar,
// so they must match that enum's numbering.
constexpr int kStyleDefault = 0;
constexpr int kStyleLightContent = 1;
constexpr double kFrameChangeDelaySeconds = 0.1;

// A text's boolean reading: true when it begins with t, T, y, Y or a digit 1 to 9.
bool boolReading(const Json& value) {
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number()) return value.get<double>() != 0;
  // Null, arrays and objects read as false, and the emptiness test also protects front() below.
  // Only the first character counts: "yes" and "12" are true, while "no", "05" and " true" are
  // false.
  if (!value.is_string() || value.get<std::string>().empty()) return false;
  const char first = value.get<std::string>().front();
  return first == 't' || first == 'T' || first == 'y' || first == 'Y' || (first >= '1' && first <= '9');
}

// The platform's named colours: the colour class offers "<name>Color" for each.
const std::map<std::string, twk::Color>& namedColors() {
  // clang-format off
  static const std::map<std::string, twk::Color> colors{
      {"black", {0, 0, 0, 1}},          {"darkGray", {1.0 / 3, 1.0 / 3, 1.0 / 3, 1}},
      {"lightGray", {2.0 / 3, 2.0 / 3, 2.0 / 3, 1}}, {"white", {1, 1, 1, 1}},
      {"gray", {0.5, 0.5, 0.5, 1}},      {"red", {1, 0, 0, 1}},
      {"green", {0, 1, 0, 1}},           {"blue", {0, 0, 1, 1}},
      {"cyan", {0, 1, 1, 1}},            {"yellow", {1, 1, 0, 1}},
      {"magenta", {1, 0, 1, 1}},         {"orange", {1, 0.5, 0, 1}},
      {"purple", {0.5, 0, 0.5, 1}},      {"brown", {0.6, 0.4, 0.2, 1}},
      {"clear", {0, 0, 0, 0}},
  };
  // clang-format on
  return colors;
}

}  // namespace

TWKStatusBar::TWKStatusBar() : TWKPlugin("TWKStatusBar") {}

const TWKActionTable& TWKStatusBar::actions() const {
  // Built on the first call and shared by all instances, which works because it holds member
  // pointers and no object.
  static const auto table = TWKActionTable::of<TWKStatusBar>({
      {"_ready", &TWKStatusBar::_ready},
      {"overlaysWebView", &TWKStatusBar::overlaysWebView},
      {"styleDefault", &TWKStatusBar::styleDefault},
      {"styleLightContent", &TWKStatusBar::styleLightContent},
      {"styleBlackTranslucent", &TWKStatusBar::styleBlackTranslucent},
      {"styleBlackOpaque", &TWKStatusBar::styleBlackOpaque},
      {"backgroundColorByName", &TWKStatusBar::backgroundColorByName},
      {"backgroundColorByHexString", &TWKStatusBar::backgroundColorByHexString},
      {"hide", &TWKStatusBar::hide},
      {"show", &TWKStatusBar::show},
  });
  return table;
}

twk::StatusBar& TWKStatusBar::statusBar() const { return twk::uiBackend().statusBar(); }

void TWKStatusBar::pluginInitialize() {
  auto bundle = twk::Bundle::mainBundle();
  auto regime = bundle ? bundle->objectForInfoDictionaryKey("UIViewControllerBasedStatusBarAppearance") : std::nullopt;
  uiviewControllerBasedStatusBarAppearance_ = !regime || boolReading(*regime);

  observe(twk::StatusBarHiddenDidChangeNotification, nullptr, [this](const twk::Notification& notification) {
    updateIsVisible(!std::any_cast<bool>(notification.object));
  });
  observe(twk::UIApplicationDidChangeStatusBarFrameNotification, nullptr,
          [this](const twk::Notification&) { statusBarDidChangeFrame(); });
  observe(TWKViewWillAppearNotification, nullptr, [this](const twk::Notification&) { tanwickViewWillAppear(); });

  statusBarOverlaysWebView_ = true;
  initializeStatusBarBackgroundView();
  auto controller = viewController();
  if (controller) controller->view()->setAutoresizesSubviews(true);

  if (auto color = settingForKey("StatusBarBackgroundColor"); color && color->is_string())
    _backgroundColorByHexString(color->get<std::string>());
  if (auto style = settingForKey("StatusBarStyle"); style && style->is_string())
    setStatusBarStyle(twk::lowercase(style->get<std::string>()));

  auto webScrollView = std::dynamic_pointer_cast<twk::ScrollView>(webView() ? webView()->scrollView() : nullptr);
  if (webScrollView) {
    auto scrollToTop = settingForKey("StatusBarDefaultScrollToTop");
    webScrollView->setScrollsToTop(scrollToTop && boolReading(*scrollToTop));
  }

  // The platform offers status-bar taps to the scroll view that scrolls to the top: a
  // catcher of our own, behind the web view, turns them into the page's event.
  const twk::Rect screen = twk::uiBackend().mainScreen().bounds;
  tapCatcher_ = std::make_shared<twk::ScrollView>(screen);
  tapCatcher_->setDelegate(std::shared_ptr<twk::ScrollViewDelegate>(shared_from_this(), this));
  tapCatcher_->setScrollsToTop(true);
  tapCatcher_->setContentSize({screen.size.width, screen.size.height * 2});
  tapCatcher_->setContentOffset({0, screen.size.height});
  if (controller) {
    controller->view()->addSubview(tapCatcher_);
    controller->view()->sendSubviewToBack(tapCatcher_);
  }

  statusBarVisible_ = !statusBar().isHidden();
}

void TWKStatusBar::onReset() { eventsCallbackId_.reset(); }

std::optional<Json> TWKStatusBar::settingForKey(const std::string& key) const {
  auto delegate = commandDelegate();
  return delegate ? tanwickSettingForKey(delegate->settings(), key) : std::nullopt;
}

void TWKStatusBar::sendEvent(TWKPluginResult::Ptr result) {
  auto delegate = commandDelegate();
  // Events raised before `_ready` or after a reset are dropped, not queued.
  if (!eventsCallbackId_ || !delegate) return;
  // One callback id serves all events, so the page must keep it registered after each result.
  result->setKeepCallbackAsBool(true);
  delegate->sendPluginResult(result, eventsCallbackId_);
}

void TWKStatusBar::updateIsVisible(bool visible) {
  sendEvent(TWKPluginResult::resultWithStatusMessageAsBool(TWKCommandStatusOK, visible));
}

void TWKStatusBar::fireTappedEvent() {
  sendEvent(TWKPluginResult::resultWithStatusMessageAsDictionary(TWKCommandStatusOK, Json{{"type", "tap"}}));
}

bool TWKStatusBar::scrollViewShouldScrollToTop(twk::ScrollView&) {
  fireTappedEvent();
  // The web view's scroll view is no view of the window's, so the tap reaches it from
  // here, when StatusBarDefaultScrollToTop let it scroll to the top.
  auto webScrollView = std::dynamic_pointer_cast<twk::ScrollView>(webView() ? webView()->scrollView() : nullptr);
  if (webScrollView && webScrollView->scrollsToTop()) webScrollView->scrollToTopForStatusBarTap();
  return false;
}

void TWKStatusBar::_ready(const TWKInvokedUrlCommand& command) {
  eventsCallbackId_ = command.callbackId();
  // Makes up for changes that happened while no callback was registered.
  updateIsVisible(!statusBar().isHidden());
  if (auto overlays = settingForKey("StatusBarOverlaysWebView")) {
    setStatusBarOverlaysWebView(boolReading(*overlays));
    // The setter does its layout only when the flag changes. If the flag was true already and the
    // setting is true as well, it returns early and the layout has to be done here.
    if (statusBarOverlaysWebView_) resizeWebView();
  }
}

void TWKStatusBar::overlaysWebView(const TWKInvokedUrlCommand& command) {
  auto value = command.argumentAtIndex(0);
  // Unlike boolReading, this takes text as true: "no" from the page means overlay, while a
  // preference of "no" means the opposite. Null and a missing argument also give true.
  setStatusBarOverlaysWebView(value && value->is_number()    ? value->get<double>() != 0
                              : value && value->is_boolean() ? value->get<bool>()
                                                             : true);
}

void TWKStatusBar::setStatusBarOverlaysWebView(bool overlays) {
  // Also keeps a repeated false from building a second background view while the first one is
  // still in the tree with no member pointing to it.
  if (overlays == statusBarOverlaysWebView_) return;
  // Set before resizeWebView, which reads the flag to choose the top edge.
  statusBarOverlaysWebView_ = overlays;
  resizeWebView();
  if (overlays) {
    statusBarBackgroundView_->removeFromSuperview();
    return;
  }
  // A fresh view takes the bar's present frame and the kept colour. It is added after the web view
  // and so lies above it.
  initializeStatusBarBackgroundView();
  if (auto web = webView(); web && web->superview()) web->superview()->addSubview(statusBarBackgroundView_);
}

void TWKStatusBar::styleDefault(const TWKInvokedUrlCommand&) { setStyleForStatusBar(kStyleDefault); }
void TWKStatusBar::styleLightContent(const TWKInvokedUrlCommand&) { setStyleForStatusBar(kStyleLightContent); }
// Both black styles are shown as light content; only two styles reach the bar.
void TWKStatusBar::styleBlackTranslucent(const TWKInvokedUrlCommand&) { setStyleForStatusBar(kStyleLightContent); }
void TWKStatusBar::styleBlackOpaque(const TWKInvokedUrlCommand&) { setStyleForStatusBar(kStyleLightContent); }

void TWKStatusBar::setStatusBarStyle(const std::string& name) {
  if (name == "default") {
    setStyleForStatusBar(kStyleDefault);
  } else if (name == "lightcontent" || name == "blacktranslucent" || name == "blackopaque") {
    setStyleForStatusBar(kStyleLightContent);
  }
}

void TWKStatusBar::setStyleForStatusBar(int style) {
  if (uiviewControllerBasedStatusBarAppearance_) {
    // The value is stored before the refresh, since the refresh makes the platform ask the
    // controller for its answer. hideStatusBar and showStatusBar keep the same order.
    if (auto controller = viewController()) controller->setSb_statusBarStyle(style);
    refreshStatusBarAppearance();
  } else {
    statusBar().setStyle(static_cast<twk::StatusBarStyle>(style));
  }
}

void TWKStatusBar::refreshStatusBarAppearance() {
  if (auto controller = viewController()) controller->setNeedsStatusBarAppearanceUpdate();
}

void TWKStatusBar::backgroundColorByName(const TWKInvokedUrlCommand& command) {
  // The default covers a missing or non-text argument, so the result can be dereferenced and read
  // as a string.
  const auto name = command.argumentAtIndex(0, Json("black"), TWKArgumentClass::String)->get<std::string>();
  auto color = namedColors().find(name);
  // Names match by exact case: "darkGray" is found, "darkgray" is ignored. Only the current view
  // is painted; the kept colour stays, so a view built later does not have the named one.
  if (color != namedColors().end()) statusBarBackgroundView_->setBackgroundColor(color->second);
}

void TWKStatusBar::backgroundColorByHexString(const TWKInvokedUrlCommand& command) {
  const auto text = command.argumentAtIndex(0, Json("#000000"), TWKArgumentClass::String)->get<std::string>();
  // Text without '#' or with fewer than six characters after it is ignored, so "#F00" changes
  // nothing.
  if (text.size() >= 7 && text.front() == '#') _backgroundColorByHexString(text);
}

void TWKStatusBar::_backgroundColorByHexString(const std::string& text) {
  // Kept as well as painted, so that initializeStatusBarBackgroundView can give it to the next
  // view.
  statusBarBackgroundColor_ = colorFromHexString(text);
  statusBarBackgroundView_->setBackgroundColor(statusBarBackgroundColor_);
}

void TWKStatusBar::hideStatusBar() {
  if (uiviewControllerBasedStatusBarAppearance_) {
    if (auto controller = viewController()) controller->setSb_hideStatusBar(true);
    refreshStatusBarAppearance();
  } else {
    statusBar().setHidden(true);
  }
}

void TWKStatusBar::showStatusBar() {
  if (uiviewControllerBasedStatusBarAppearance_) {
    if (auto controller = viewController()) controller->setSb_hideStatusBar(false);
    refreshStatusBarAppearance();
  } else {
    statusBar().setHidden(false);
  }
}

void TWKStatusBar::hide(const TWKInvokedUrlCommand&) {
  // Recorded before the early return, so the request counts even when the bar is already hidden.
  statusBarVisible_ = false;
  if (statusBar().isHidden()) return;
  // Must precede resizeWebView, which reads the bar's height. With a 24-high bar and no overlay,
  // the web view's top moves from 24 to 0.
  hideStatusBar();
  statusBarBackgroundView_->removeFromSuperview();
  resizeWebView();
  statusBarBackgroundView_->setHidden(true);
}

void TWKStatusBar::show(const TWKInvokedUrlCommand&) {
  statusBarVisible_ = true;
  if (!statusBar().isHidden()) return;
  showStatusBar();
  resizeWebView();
  if (!statusBarOverlaysWebView_) {
    // The view may have been built, or last sized, while the bar was hidden, so it takes the size
    // of the bar now shown.
    resizeStatusBarBackgroundView();
    if (auto web = webView(); web && web->superview()) web->superview()->addSubview(statusBarBackgroundView_);
  }
  statusBarBackgroundView_->setHidden(false);
}

void TWKStatusBar::initializeStatusBarBackgroundView() {
  twk::Rect frame = statusBar().frame();
  auto controller = viewController();
  auto window = controller && controller->isViewLoaded() ? controller->view()->window() : nullptr;
  // Upside down, the bar can be reported at the window's far edge: in a 600-high window, y 576
  // plus height 24 equals 600, and the view is put at y 0 instead.
  if (statusBar().orientation() == twk::InterfaceOrientation::PortraitUpsideDown && window &&
      frame.origin.y + frame.size.height == window->bounds().size.height)
    frame.origin.y = 0;
  statusBarBackgroundView_ = std::make_shared<twk::View>(frame);
  statusBarBackgroundView_->setBackgroundColor(statusBarBackgroundColor_);
  // Follows the host view's width while keeping its own height and its place at the top.
  statusBarBackgroundView_->setAutoresizingMask(twk::AutoresizingFlexibleWidth | twk::AutoresizingFlexibleBottomMargin);
  statusBarBackgroundView_->setAutoresizesSubviews(true);
}

void TWKStatusBar::resizeStatusBarBackgroundView() {
  const twk::Rect bar = statusBar().frame();
  // Takes only the size from the bar, because initializeStatusBarBackgroundView may have moved the
  // origin on purpose.
  statusBarBackgroundView_->setFrame({statusBarBackgroundView_->frame().origin, bar.size});
}

void TWKStatusBar::resizeWebView() {
  auto controller = viewController();
  auto web = webView();
  if (!controller || !web) return;
  auto hostView = controller->view();
  auto window = hostView->window();
  twk::Rect frame = window ? window->bounds() : twk::Rect{};
  // Covers a host view that is in no window yet, as well as a window without a size.
  if (frame.size.width == 0 && frame.size.height == 0) frame = twk::uiBackend().mainScreen().bounds;
  hostView->setFrame(frame);
  // The web view fills the window before its safe-area inset is read below, since the inset
  // depends on where the view lies.
  web->setFrame(frame);

  const double barHeight = statusBar().frame().size.height;
  double top = 0;
  if (!statusBarOverlaysWebView_) {
    top = barHeight;
  } else if (twk::compareVersions(twk::uiBackend().currentDevice().systemVersion, "11.0") < 0) {
    // A bar of 24 gives a top of 4; one of 20 or less gives 0.
    top = barHeight >= 20 ? barHeight - 20 : 0;
  } else {
    const double safeTop = static_cast<float>(twk::safeAreaTopInset(*web));
    // With an inset of 24 and a bar of 24 the top is 0; with an inset of 20 and a bar of 40 it is
    // 20. An inset of exactly 40 gives 20 for any bar at least that high.
    if (safeTop > 0 && barHeight >= safeTop) top = safeTop == 40 ? 20 : barHeight - safeTop;
  }
  // The height gives up what the top takes, so the lower edge stays at the window's: a top of 24
  // in 600 leaves 576.
  web->setFrame({{frame.origin.x, top}, {frame.size.width, frame.size.height - top}});
}

void TWKStatusBar::statusBarDidChangeFrame() {
  // A weak pointer, so that a waiting layout does not keep the plug-in alive; if it is gone by
  // then, the task does nothing. The bar's frame is read when the task runs, not when the
  // notification arrives.
  std::weak_ptr<TWKPlugin> weak = shared_from_this();
  twk::mainRunLoop().postDelayed(kFrameChangeDelaySeconds, [weak] {
    auto plugin = std::static_pointer_cast<TWKStatusBar>(weak.lock());
    if (!plugin) return;
    plugin->resizeStatusBarBackgroundView();
    plugin->resizeWebView();
  });
}

void TWKStatusBar::tanwickViewWillAppear() { resizeWebView(); }

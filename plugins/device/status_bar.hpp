#pragma once
// The page's control of the status bar: shown or hidden, dark or light content, a
// coloured background behind it, and whether the web view reaches under it (overlays)
// or starts below it. The page hears, on the callback it registers with `_ready`, when
// the bar is shown or hidden and when the user taps it.
//
// On the desktop the bar is the strip the GTK backend draws at the top of the window
// (platform/ui/status_bar.hpp); the coloured background is a view of the window's own
// view tree, under the strip.
#include "host/plugin.hpp"
#include "platform/ui/color.hpp"
#include "platform/ui/scroll_view.hpp"
#include "platform/ui/status_bar.hpp"

#include <memory>
#include <optional>
#include <string>

class TWKStatusBar : public TWKPlugin, public twk::ScrollViewDelegate {
 public:
  TWKStatusBar();

  const TWKActionTable& actions() const override;
  void pluginInitialize() override;
  // A new page registers its own events callback.
  void onReset() override;

  void _ready(const TWKInvokedUrlCommand& command);
  void overlaysWebView(const TWKInvokedUrlCommand& command);
  void styleDefault(const TWKInvokedUrlCommand& command);
  void styleLightContent(const TWKInvokedUrlCommand& command);
  void styleBlackTranslucent(const TWKInvokedUrlCommand& command);
  void styleBlackOpaque(const TWKInvokedUrlCommand& command);
  void backgroundColorByName(const TWKInvokedUrlCommand& command);
  void backgroundColorByHexString(const TWKInvokedUrlCommand& command);
  void hide(const TWKInvokedUrlCommand& command);
  void show(const TWKInvokedUrlCommand& command);

  // The preference under the lower-cased key, or absent.
  std::optional<Json> settingForKey(const std::string& key) const;
  // "default", "lightcontent", "blacktranslucent", "blackopaque"; other names change nothing.
  void setStatusBarStyle(const std::string& name);
  void setStyleForStatusBar(int style);
  void refreshStatusBarAppearance();
  void hideStatusBar();
  void showStatusBar();
  // "#RRGGBB": the digits after the first character, up to the first that is not one.
  void _backgroundColorByHexString(const std::string& text);
  void initializeStatusBarBackgroundView();
  void resizeStatusBarBackgroundView();
  // Places the web view below the bar, or under it when overlaying.
  void resizeWebView();
  void fireTappedEvent();
  void updateIsVisible(bool visible);
  void statusBarDidChangeFrame();
  void tanwickViewWillAppear();
  // The tap catcher's answer: the tap becomes the page's event, and the catcher stays put;
  // the web view's page scrolls to its top when StatusBarDefaultScrollToTop is true.
  bool scrollViewShouldScrollToTop(twk::ScrollView& scrollView) override;

  bool statusBarOverlaysWebView() const { return statusBarOverlaysWebView_; }
  void setStatusBarOverlaysWebView(bool overlays);
  bool statusBarVisible() const { return statusBarVisible_; }
  void setStatusBarVisible(bool visible) { statusBarVisible_ = visible; }
  const std::shared_ptr<twk::View>& statusBarBackgroundView() const { return statusBarBackgroundView_; }
  const std::optional<twk::Color>& statusBarBackgroundColor() const { return statusBarBackgroundColor_; }
  bool uiviewControllerBasedStatusBarAppearance() const { return uiviewControllerBasedStatusBarAppearance_; }

 private:
  twk::StatusBar& statusBar() const;
  void sendEvent(TWKPluginResult::Ptr result);

  bool statusBarOverlaysWebView_ = true;
  std::shared_ptr<twk::View> statusBarBackgroundView_;
  bool uiviewControllerBasedStatusBarAppearance_ = true;
  std::optional<twk::Color> statusBarBackgroundColor_;
  std::optional<std::string> eventsCallbackId_;
  bool statusBarVisible_ = true;
  std::shared_ptr<twk::ScrollView> tapCatcher_;
};

#pragma once
// Tells the page when the on-screen keyboard is about to appear (with its height) or to
// go, closes it on the page's request, and can pin the page's scrolling.
//
// The desktop has no accessory bar above its keyboards: the setting is kept and answered
// as the page set it, with nothing to hide.
#include "host/plugin.hpp"
#include "platform/ui/keyboard.hpp"
#include "platform/ui/scroll_view.hpp"

#include <string>

class VessaKeyboard : public TWKPlugin, public twk::ScrollViewDelegate {
 public:
  VessaKeyboard();

  const TWKActionTable& actions() const override;
  void pluginInitialize() override;

  void hideKeyboardAccessoryBar(const TWKInvokedUrlCommand& command);
  void disableScroll(const TWKInvokedUrlCommand& command);
  void close(const TWKInvokedUrlCommand& command);
  void show(const TWKInvokedUrlCommand& command);

  bool isHideKeyboardAccessoryBar() const { return hideKeyboardAccessoryBar_; }
  void setHideKeyboardAccessoryBar(bool hide);
  bool isDisableScroll() const { return disableScroll_; }
  // The web view's scroll view stops scrolling and stays at the top while disabled.
  void setDisableScroll(bool disable);
  void scrollViewDidScroll(twk::ScrollView& scrollView) override;

  // The page's statements for a keyboard about to appear with its final frame, and to go.
  void keyboardWillShow(const twk::KeyboardFrames& frames);
  void keyboardWillHide();

 private:
  std::shared_ptr<twk::ScrollView> webScrollView() const;
  void evalJs(const std::string& statement);

  bool hideKeyboardAccessoryBar_ = false;
  bool disableScroll_ = false;
};

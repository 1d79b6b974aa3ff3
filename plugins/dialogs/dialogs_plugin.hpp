#pragma once
// The page's native dialogs: alert, confirm and prompt as modal alerts over the
// application window, answered with the pressed button's position counted from 1 (and a
// prompt's text), and the beep.
//
// Dialogs requested while another is being presented wait in one list shared by the
// whole process and are presented one after the other, each as soon as the one before
// it is on screen, with at most a few on screen at once: the next waits for an answer.
// A waiting dialog is only its texts and its answer. Every text is shown cut to what a
// window can show (twk::alertText). Every dialog answers exactly once.
#include "host/plugin.hpp"

#include <optional>
#include <string>
#include <vector>

class TWKNotification : public TWKPlugin {
 public:
  TWKNotification() : TWKPlugin("TWKNotification") {}

  const TWKActionTable& actions() const override;

  // 0 message, 1 title, 2 button label.
  void alert(const TWKInvokedUrlCommand& command);
  // 0 message, 1 title, 2 button labels.
  void confirm(const TWKInvokedUrlCommand& command);
  // 0 message, 1 title, 2 button labels, 3 the field's default text.
  void prompt(const TWKInvokedUrlCommand& command);
  // 0 the number of beeps (default 1); nothing is answered.
  void beep(const TWKInvokedUrlCommand& command);

  // The common builder; `dialogType` "prompt" adds the text field and answers a dictionary.
  void showDialogWithMessage(const std::string& message, const std::string& title,
                             const std::vector<std::string>& buttons, const std::optional<std::string>& defaultText,
                             const std::optional<std::string>& callbackId, const std::string& dialogType);

  // The dialogs requested and not yet on screen, shared by every instance.
  static size_t pendingAlertCount();

 private:
  // Presents the head of the pending list.
  static void presentAlertcontroller();
  void playBeep(long remaining);
};

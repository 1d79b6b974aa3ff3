#pragma once
// The page's date picker: a panel with the date and time wheel and a Done and a Cancel
// button slides up from the bottom of the window over the dimmed page. The outcome
// reaches the page as a statement calling its `datePicker` object, never through the
// command's callback. Native callers may show the wheel in a popover pointing at a point
// of the page instead: every change of it, and its closing, report the date.
#include "host/plugin.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/date_picker.hpp"
#include "platform/ui/popover_controller.hpp"

#include <memory>

class DatePicker : public TWKPlugin {
 public:
  DatePicker() : TWKPlugin("DatePicker") {}

  const TWKActionTable& actions() const override;

  // 0: the options dictionary.
  void show(const TWKInvokedUrlCommand& command);

  // The sheet: the panel slides up over the dimmed page.
  void showForPhone(const Json& options);
  // The popover at the page point "x", "y", its arrow on a side "popoverArrowDirection" permits.
  void showForPad(const Json& options);
  void hide();
  void doneAction();
  void cancelAction();
  void jsDateSelected();
  void jsCancel();
  void updateDatePicker(const Json& options);
  void updateCancelButton(const Json& options);
  void updateDoneButton(const Json& options);
  void dateChangedAction();
  void popoverControllerDidDismissPopover();

  // Views, made on the first showing and reused by later ones; null before.
  const std::shared_ptr<twk::View>& datePickerContainer() const { return datePickerContainer_; }
  const std::shared_ptr<twk::View>& datePickerComponentsContainer() const { return datePickerComponentsContainer_; }
  const std::shared_ptr<twk::DatePicker>& datePicker() const { return datePicker_; }
  const std::shared_ptr<twk::Button>& cancelButton() const { return cancelButton_; }
  const std::shared_ptr<twk::Button>& doneButton() const { return doneButton_; }
  const std::shared_ptr<twk::PopoverController>& datePickerPopover() const { return datePickerPopover_; }

 private:
  void createViews();
  std::shared_ptr<twk::PopoverController> createPopover(const Json& options);
  // The sheet's wheel is the current one: a popover made since brought its own.
  void placeWheelInPanel();
  // An answer from the dialog answer file: {"date": "...", "button": "Done" or "Cancel"}.
  void answerFromScript(const Json& answer);

  std::shared_ptr<twk::View> datePickerContainer_;
  std::shared_ptr<twk::View> datePickerComponentsContainer_;
  std::shared_ptr<twk::DatePicker> datePicker_;
  std::shared_ptr<twk::Button> cancelButton_;
  std::shared_ptr<twk::Button> doneButton_;
  std::shared_ptr<twk::PopoverController> datePickerPopover_;
  // Counts showings, so that the end of a hide does not take away a panel shown since.
  unsigned showings_ = 0;
  bool awaitingAnswer_ = false;
};

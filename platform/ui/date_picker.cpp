/*
 * Keeps the picker's state and runs the display observer after each setter has stored its value. A
 * person's change passes through the limits first; the program's own setDate does not.
 */
#include "platform/ui/date_picker.hpp"

#include <algorithm>

namespace twk {

double DatePicker::clamped(double date) const {
  if (minimumDate_) date = std::max(date, *minimumDate_);
  // The maximum is applied last, so it wins when the limits cross: minimum 10 and maximum 5 turn
  // any date into 5.
  if (maximumDate_) date = std::min(date, *maximumDate_);
  return date;
}

void DatePicker::setDate(double date) {
  date_ = date;
  displayChanged();
}

void DatePicker::setMinimumDate(std::optional<double> date) {
  minimumDate_ = date;
  displayChanged();
}

void DatePicker::setMaximumDate(std::optional<double> date) {
  maximumDate_ = date;
  displayChanged();
}

void DatePicker::setDatePickerMode(DatePickerMode mode) {
  mode_ = mode;
  displayChanged();
}

void DatePicker::setMinuteInterval(int minutes) {
  // The range is tested first, so 0 never reaches the modulo. 15 is kept; 7 becomes 1.
  minuteInterval_ = minutes >= 1 && minutes <= 30 && 60 % minutes == 0 ? minutes : 1;
  displayChanged();
}

void DatePicker::setLocale(std::optional<std::string> locale) {
  locale_ = std::move(locale);
  displayChanged();
}

void DatePicker::changeDateByUser(double date) {
  setDate(clamped(date));
  if (valueChanged_) valueChanged_();
}

void DatePicker::displayChanged() {
  if (displayObserver_) displayObserver_();
}

}  // namespace twk

#pragma once
// The date and time wheel: a control holding one date, which a person can move only
// between its earliest and latest dates, shown as date, time or both, with a minute step and a locale for its
// month and weekday names and its 12- or 24-hour clock. The backend's control shows the
// model and hands a person's changes back through `changeDateByUser`.
#include "platform/ui/view.hpp"

#include <functional>
#include <optional>
#include <string>

namespace twk {

enum class DatePickerMode { Time, Date, DateAndTime };

class DatePicker : public View {
 public:
  using View::View;

  // Seconds since 1970-01-01 00:00 universal time.
  double date() const { return date_; }
  // Shown as it is, also outside the limits (they bound a person's changes).
  void setDate(double date);
  const std::optional<double>& minimumDate() const { return minimumDate_; }
  const std::optional<double>& maximumDate() const { return maximumDate_; }
  // Crossing limits leave only the latest date selectable.
  void setMinimumDate(std::optional<double> date);
  void setMaximumDate(std::optional<double> date);

  DatePickerMode datePickerMode() const { return mode_; }
  void setDatePickerMode(DatePickerMode mode);
  int minuteInterval() const { return minuteInterval_; }
  // A step that is not from 1 to 30 and does not divide 60 gives steps of 1 minute.
  void setMinuteInterval(int minutes);
  // A locale identifier ("de_DE", "en-US"); absent: the user's own.
  const std::optional<std::string>& locale() const { return locale_; }
  void setLocale(std::optional<std::string> locale);

  // What a person's change of the wheel does: the date moves, kept inside the limits, and
  // the value-changed target runs.
  void changeDateByUser(double date);
  void setValueChangedTarget(std::function<void()> target) { valueChanged_ = std::move(target); }

  // The backend's control follows the model: `observer` runs after every change of
  // date, limits, mode, step or locale.
  void setDisplayObserver(std::function<void()> observer) { displayObserver_ = std::move(observer); }

 private:
  // `date` moved inside the limits.
  double clamped(double date) const;
  void displayChanged();

  double date_ = 0;
  std::optional<double> minimumDate_, maximumDate_;
  DatePickerMode mode_ = DatePickerMode::DateAndTime;
  int minuteInterval_ = 1;
  std::optional<std::string> locale_;
  std::function<void()> valueChanged_;
  std::function<void()> displayObserver_;
};

}  // namespace twk

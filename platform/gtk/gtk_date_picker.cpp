/*
 * Shows a date picker model as spin buttons and drop-downs, with the date written out above them.
 * show() copies the model into the fields, first letting applyLocale() set names, clock and field
 * order; fieldChanged() reads the fields back into a date, hands it to the model and shows the
 * result. The two would call each other without end, so the updating flag in the shared WheelState
 * silences the signals that show() causes itself. That state is attached to the outer box, and
 * model and widget refer to each other weakly.
 */
#include "platform/gtk/gtk_controls.hpp"

#include "platform/glib/glib_box.hpp"
#include "platform/glib/weak_object.hpp"
#include "platform/ui/date_picker.hpp"

#include <gtk/gtk.h>
#include <unicode/datefmt.h>
#include <unicode/dtfmtsym.h>
#include <unicode/dtptngen.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace twk {
namespace {

// The model counts seconds since 1970, ICU's UDate milliseconds.
constexpr double kMillisecondsPerSecond = 1000;

std::string utf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

icu::Locale localeOf(const DatePicker& picker) {
  // An identifier with a hyphen, such as "de-DE", is parsed as a language tag; one such as "de_DE"
  // goes to ICU's own constructor, which takes the underscore form.
  if (!picker.locale()) return icu::Locale::getDefault();
  UErrorCode status = U_ZERO_ERROR;
  const std::string& id = *picker.locale();
  icu::Locale locale =
      id.find('-') != std::string::npos ? icu::Locale::forLanguageTag(id, status) : icu::Locale(id.c_str());
  // An identifier ICU cannot read shows the user's own locale.
  return U_FAILURE(status) || locale.isBogus() ? icu::Locale::getDefault() : locale;
}

// A Gregorian calendar in the device's time zone (the TZ setting).
std::unique_ptr<icu::GregorianCalendar> calendarFor(const icu::Locale& locale) {
  UErrorCode status = U_ZERO_ERROR;
  // The calendar takes ownership of the new time zone, so it is not deleted here. On failure the
  // caller gets null and leaves the fields or the model as they are.
  auto calendar = std::make_unique<icu::GregorianCalendar>(icu::TimeZone::createDefault(), locale, status);
  return U_SUCCESS(status) ? std::move(calendar) : nullptr;
}

// What one picker widget needs between signals. The widget pointers are not owned: the fields sit
// in the box this state is attached to. twelveHour must match the range of the hour field, as
// show() and fieldChanged() convert by it.
struct WheelState {
  std::weak_ptr<DatePicker> picker;
  GtkWidget* summary = nullptr;
  GtkWidget* dateRow = nullptr;
  GtkWidget* timeRow = nullptr;
  GtkWidget* day = nullptr;
  GtkWidget* month = nullptr;
  GtkWidget* year = nullptr;
  GtkWidget* hour = nullptr;
  GtkWidget* minute = nullptr;
  GtkWidget* meridiem = nullptr;
  // The locale the names and the clock were made for.
  std::string localeName;
  bool twelveHour = false;
  bool updating = false;
};

GtkWidget* spin(int from, int to, int digits) {
  GtkWidget* button = gtk_spin_button_new_with_range(from, to, 1);
  // Stepping past an end goes on at the other, as 59 minutes to 0; the neighbouring field is not
  // carried along.
  gtk_spin_button_set_wrap(GTK_SPIN_BUTTON(button), TRUE);
  gtk_spin_button_set_numeric(GTK_SPIN_BUTTON(button), TRUE);
  gtk_editable_set_width_chars(GTK_EDITABLE(button), digits);
  return button;
}

void setStrings(GtkWidget* dropDown, const icu::UnicodeString* names, int count) {
  std::vector<std::string> texts;
  texts.reserve(static_cast<std::size_t>(count));
  // The texts are complete before their pointers are taken, since a string moved by a growing
  // vector could leave its pointer dangling. GTK wants the list to end in null and copies the
  // strings, so the vectors may go afterwards.
  for (int i = 0; i < count; ++i) texts.push_back(utf8(names[i]));
  std::vector<const char*> items;
  items.reserve(texts.size() + 1);
  for (const auto& text : texts) items.push_back(text.c_str());
  items.push_back(nullptr);
  g_autoptr(GtkStringList) list = gtk_string_list_new(items.data());
  gtk_drop_down_set_model(GTK_DROP_DOWN(dropDown), G_LIST_MODEL(list));
}

// A pattern without its quoted texts (German writes "HH 'Uhr'"), leaving only its fields.
std::string withoutLiterals(const std::string& pattern) {
  std::string fields;
  bool quoted = false;
  for (char c : pattern) {
    // The quotes themselves are dropped too, so "HH 'Uhr'" becomes "HH ". Without this, the
    // letters of a literal such as the h in "Uhr" would be taken for fields.
    if (c == '\'') {
      quoted = !quoted;
    } else if (!quoted) {
      fields += c;
    }
  }
  return fields;
}

// Month names, the 12- or 24-hour clock and the order of day, month and year of `locale`.
void applyLocale(WheelState& state, const icu::Locale& locale) {
  // show() runs after each accepted change, so the work is skipped while the locale stays the
  // same. It also spares the drop-downs a new model, which would reset their selection.
  if (state.localeName == locale.getName()) return;
  state.localeName = locale.getName();
  UErrorCode status = U_ZERO_ERROR;
  icu::DateFormatSymbols symbols(locale, status);
  if (U_SUCCESS(status)) {
    int count = 0;
    const icu::UnicodeString* months =
        symbols.getMonths(count, icu::DateFormatSymbols::STANDALONE, icu::DateFormatSymbols::WIDE);
    setStrings(state.month, months, count);
    const icu::UnicodeString* amPm = symbols.getAmPmStrings(count);
    setStrings(state.meridiem, amPm, count);
  }
  // ICU functions do nothing when handed a status that already failed, so a failure with the
  // symbols must be cleared before the patterns are tried.
  status = U_ZERO_ERROR;
  std::unique_ptr<icu::DateTimePatternGenerator> patterns(
      icu::DateTimePatternGenerator::createInstance(locale, status));
  if (U_FAILURE(status)) return;
  // The skeleton "j" asks for the hour as the locale prefers it, which gives a pattern such as "h
  // a" in American English.
  const std::string clock = withoutLiterals(utf8(patterns->getBestPattern(icu::UnicodeString("j"), status)));
  // The letters h and K stand for 12-hour clocks, H and k for 24-hour ones. The field shows 1 to
  // 12 for both 12-hour forms, and 0 to 23 otherwise.
  state.twelveHour = clock.find_first_of("hK") != std::string::npos;
  gtk_spin_button_set_range(GTK_SPIN_BUTTON(state.hour), state.twelveHour ? 1 : 0, state.twelveHour ? 12 : 23);
  gtk_widget_set_visible(state.meridiem, state.twelveHour);
  // A meridiem written first in the locale's clock ("a h:mm") comes first here too.
  gtk_box_reorder_child_after(GTK_BOX(state.timeRow), state.meridiem,
                              clock.find('a') < clock.find_first_of("hHkK") ? nullptr : state.minute);

  const std::string date = withoutLiterals(utf8(patterns->getBestPattern(icu::UnicodeString("yMMMMd"), status)));
  // Sorting the positions of the letters gives the order of the fields. "MMMM d, y" has M at 0, d
  // at 5 and y at 8, so month, day, year; "d. MMMM y" puts the day first.
  std::vector<std::pair<size_t, GtkWidget*>> order{
      {date.find('d'), state.day}, {date.find_first_of("ML"), state.month}, {date.find('y'), state.year}};
  std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // A null sibling moves the first field to the front of the row; the others follow one after
  // another.
  GtkWidget* previous = nullptr;
  for (const auto& [position, field] : order) {
    gtk_box_reorder_child_after(GTK_BOX(state.dateRow), field, previous);
    previous = field;
  }
}

void show(WheelState& state) {
  auto picker = state.picker.lock();
  if (!picker) return;
  const icu::Locale locale = localeOf(*picker);
  auto calendar = calendarFor(locale);
  if (!calendar) return;
  // Set after the last early return and cleared at the end, so the flag cannot stay on and block a
  // person's input.
  state.updating = true;
  // Must come before the values: it decides twelveHour and the hour range, and fills the lists in
  // which month and meridiem are selected.
  applyLocale(state, locale);
  UErrorCode status = U_ZERO_ERROR;
  const UDate when = picker->date() * kMillisecondsPerSecond;
  calendar->setTime(when, status);
  gtk_spin_button_set_value(GTK_SPIN_BUTTON(state.year), calendar->get(UCAL_YEAR, status));
  // ICU counts months from 0, which is also the index in the list: January is 0 in both.
  gtk_drop_down_set_selected(GTK_DROP_DOWN(state.month), static_cast<unsigned>(calendar->get(UCAL_MONTH, status)));
  gtk_spin_button_set_value(GTK_SPIN_BUTTON(state.day), calendar->get(UCAL_DATE, status));
  const int hour = calendar->get(UCAL_HOUR_OF_DAY, status);
  // On the 12-hour clock hour 0 becomes 11 % 12 + 1 = 12, hour 12 stays 12 and hour 13 becomes 24
  // % 12 + 1 = 1.
  gtk_spin_button_set_value(GTK_SPIN_BUTTON(state.hour), state.twelveHour ? (hour + 11) % 12 + 1 : hour);
  gtk_drop_down_set_selected(GTK_DROP_DOWN(state.meridiem), hour < 12 ? 0 : 1);
  gtk_spin_button_set_increments(GTK_SPIN_BUTTON(state.minute), picker->minuteInterval(), picker->minuteInterval());
  gtk_spin_button_set_value(GTK_SPIN_BUTTON(state.minute), calendar->get(UCAL_MINUTE, status));

  const DatePickerMode mode = picker->datePickerMode();
  gtk_widget_set_visible(state.dateRow, mode != DatePickerMode::Time);
  gtk_widget_set_visible(state.timeRow, mode != DatePickerMode::Date);
  // The summary follows the mode: full date, short time or both. If ICU gives no formatter, the
  // earlier text stays.
  std::unique_ptr<icu::DateFormat> format(
      mode == DatePickerMode::Date ? icu::DateFormat::createDateInstance(icu::DateFormat::kFull, locale)
      : mode == DatePickerMode::Time
          ? icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, locale)
          : icu::DateFormat::createDateTimeInstance(icu::DateFormat::kFull, icu::DateFormat::kShort, locale));
  if (format) {
    icu::UnicodeString written;
    format->format(when, written);
    gtk_label_set_text(GTK_LABEL(state.summary), utf8(written).c_str());
  }
  state.updating = false;
}

// A person changed a field: the fields together are the new date.
void fieldChanged(WheelState& state) {
  // show() sets the fields one by one, and each may signal; reading them then would mix old and
  // new parts into a wrong date.
  if (state.updating) return;
  auto picker = state.picker.lock();
  if (!picker) return;
  auto calendar = calendarFor(localeOf(*picker));
  if (!calendar) return;
  UErrorCode status = U_ZERO_ERROR;
  const int year = gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(state.year));
  const int month = static_cast<int>(gtk_drop_down_get_selected(GTK_DROP_DOWN(state.month)));
  int hour = gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(state.hour));
  // The reverse of show(): 12 % 12 is 0, so 12 AM gives 0 and 12 PM gives 12, while 1 PM gives 13.
  if (state.twelveHour) hour = hour % 12 + (gtk_drop_down_get_selected(GTK_DROP_DOWN(state.meridiem)) == 1 ? 12 : 0);
  // A new calendar starts at the current time; clearing it keeps leftover fields, such as
  // milliseconds, out of the result.
  calendar->clear();
  // The first exists in any month, so the calendar stands in the chosen month when asked for its
  // length. With 31 in the day field and April chosen, the day becomes min(31, 30) = 30.
  calendar->set(year, month, 1);
  // The 31st of a shorter month is its last day.
  const int day = std::min(gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(state.day)),
                           calendar->getActualMaximum(UCAL_DATE, status));
  // Seconds are set to 0, so a change by hand moves the date to a whole minute.
  calendar->set(year, month, day, hour, gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(state.minute)), 0);
  const UDate chosen = calendar->getTime(status);
  if (U_FAILURE(status)) return;
  picker->changeDateByUser(chosen / kMillisecondsPerSecond);
  show(state);  // the model may have kept the date inside its limits
}

template <typename Widget>
void onChange(Widget* widget, const char* signal, WheelState* state) {
  // The state is passed as a bare pointer, which holds because it is attached to the box that
  // contains the field.
  g_signal_connect(widget, signal,
                   G_CALLBACK(+[](GtkWidget*, gpointer data) { fieldChanged(*static_cast<WheelState*>(data)); }),
                   state);
}

void onSelected(GtkWidget* widget, WheelState* state) {
  // A property notification carries an extra GParamSpec argument, so it needs a handler of its own
  // shape.
  g_signal_connect(widget, "notify::selected", G_CALLBACK(+[](GtkWidget*, GParamSpec*, gpointer data) {
                     fieldChanged(*static_cast<WheelState*>(data));
                   }),
                   state);
}

}  // namespace

GtkWidget* gtkDatePickerWidgetNew(const std::shared_ptr<DatePicker>& picker) {
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_widget_set_valign(box, GTK_ALIGN_CENTER);
  auto* state = &glib::attach(box, "tanwick-date-picker", std::make_unique<WheelState>());
  // Set before the first show(), which returns without filling anything when it cannot lock the
  // model.
  state->picker = picker;
  state->summary = gtk_label_new("");
  gtk_label_set_wrap(GTK_LABEL(state->summary), TRUE);
  gtk_widget_add_css_class(state->summary, "title-4");
  gtk_box_append(GTK_BOX(box), state->summary);

  state->dateRow = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_widget_set_halign(state->dateRow, GTK_ALIGN_CENTER);
  state->day = spin(1, 31, 2);
  state->month = gtk_drop_down_new(nullptr, nullptr);
  state->year = spin(1, 9999, 4);
  // Unlike the other fields the year stops at its ends, so one step past 9999 does not land in
  // year 1.
  gtk_spin_button_set_wrap(GTK_SPIN_BUTTON(state->year), FALSE);
  for (GtkWidget* field : {state->day, state->month, state->year}) gtk_box_append(GTK_BOX(state->dateRow), field);
  gtk_box_append(GTK_BOX(box), state->dateRow);

  state->timeRow = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_widget_set_halign(state->timeRow, GTK_ALIGN_CENTER);
  state->hour = spin(0, 23, 2);
  state->minute = spin(0, 59, 2);
  // The list is empty here, like that of the months; applyLocale() fills both.
  state->meridiem = gtk_drop_down_new(nullptr, nullptr);
  gtk_box_append(GTK_BOX(state->timeRow), state->hour);
  gtk_box_append(GTK_BOX(state->timeRow), gtk_label_new(":"));
  gtk_box_append(GTK_BOX(state->timeRow), state->minute);
  gtk_box_append(GTK_BOX(state->timeRow), state->meridiem);
  gtk_box_append(GTK_BOX(box), state->timeRow);

  // The fields are filled before their signals are connected, so building the widget reports no
  // change to the model.
  show(*state);
  for (GtkWidget* field : {state->day, state->year, state->hour, state->minute})
    onChange(field, "value-changed", state);
  onSelected(state->month, state);
  onSelected(state->meridiem, state);

  // The model calls back weakly: the widget may go first.
  picker->setDisplayObserver([weakBox = glib::WeakObject(box)] {
    g_autoptr(GtkWidget) held = weakBox.lock<GtkWidget>();
    if (!held) return;
    auto* wheel = glib::attached<WheelState>(held, "tanwick-date-picker");
    // A notification that arrives while show() is running is dropped, as show() is already setting
    // the fields.
    if (!wheel->updating) show(*wheel);
  });
  return box;
}

}  // namespace twk

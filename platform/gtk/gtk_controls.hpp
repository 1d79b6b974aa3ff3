#pragma once
// The widgets of the UI model's controls: a view that is a control (a button, a date
// picker) shows as a real GTK control that follows its model and hands a person's input
// back to it. Other views are no controls.
#include <memory>
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace twk {

class Button;
struct Color;
class DatePicker;
class View;

// A new widget (a floating reference) for a control view, or null for any other view.
GtkWidget* gtkControlWidgetNew(const std::shared_ptr<View>& view);

GtkWidget* gtkButtonWidgetNew(const std::shared_ptr<Button>& button);
// The style sheet that gives a button's text its tint colour, written the same whatever
// the user's locale.
std::string gtkButtonTintStyleSheet(const Color& tint);
// Date and time in fields of the picker's locale (ICU): day, month name and year in the
// locale's order, hours on its 12- or 24-hour clock in steps of one, minutes in the
// picker's step, with the whole date written out above them, weekday included.
GtkWidget* gtkDatePickerWidgetNew(const std::shared_ptr<DatePicker>& picker);

}  // namespace twk

#include "platform/gtk/gtk_controls.hpp"

#include "platform/glib/glib_box.hpp"
#include "platform/glib/weak_object.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/date_picker.hpp"

#include <gtk/gtk.h>

#include <charconv>
#include <cmath>
#include <memory>
#include <string>

namespace twk {
namespace {

// Owns one reference to the tint provider and drops it when destroyed. Copying is deleted because
// two copies would release the same reference twice.
struct ButtonState {
  std::weak_ptr<Button> button;
  GtkCssProvider* tint = nullptr;
  ButtonState() = default;
  ButtonState(const ButtonState&) = delete;
  ButtonState& operator=(const ButtonState&) = delete;
  ~ButtonState() { g_clear_object(&tint); }
};

// Turns a colour component from 0 to 1 into the 0 to 255 CSS expects, halves rounded up: 0.5 gives
// 127.5 and so 128.
int byte(double component) { return static_cast<int>(std::lround(component * 255)); }

void showButton(GtkWidget* widget, const Button& button, ButtonState& state) {
  gtk_button_set_label(GTK_BUTTON(widget), button.title().value_or("").c_str());
  gtk_css_provider_load_from_data(state.tint, gtkButtonTintStyleSheet(button.tintColor()).c_str(), -1);
}

}  // namespace

GtkWidget* gtkControlWidgetNew(const std::shared_ptr<View>& view) {
  if (auto button = std::dynamic_pointer_cast<Button>(view)) return gtkButtonWidgetNew(button);
  if (auto picker = std::dynamic_pointer_cast<DatePicker>(view)) return gtkDatePickerWidgetNew(picker);
  return nullptr;
}

GtkWidget* gtkButtonWidgetNew(const std::shared_ptr<Button>& button) {
  GtkWidget* widget = gtk_button_new();
  gtk_button_set_has_frame(GTK_BUTTON(widget), FALSE);
  auto* state = &glib::attach(widget, "tanwick-button", std::make_unique<ButtonState>());
  state->button = button;
  state->tint = gtk_css_provider_new();
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_style_context_add_provider(gtk_widget_get_style_context(widget), GTK_STYLE_PROVIDER(state->tint),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  G_GNUC_END_IGNORE_DEPRECATIONS
  showButton(widget, *button, *state);
  // The model outlives nothing here: the widget holds it weakly and it calls back weakly.
  button->setDisplayObserver([weakWidget = glib::WeakObject(widget), model = std::weak_ptr<Button>(button)] {
    // Both are held for the length of the update, so neither widget nor model can go halfway; if
    // one is gone already, nothing happens.
    g_autoptr(GtkWidget) held = weakWidget.lock<GtkWidget>();
    auto owner = model.lock();
    if (held && owner) showButton(held, *owner, *glib::attached<ButtonState>(held, "tanwick-button"));
  });
  g_signal_connect(widget, "clicked", G_CALLBACK(+[](GtkButton* pressed, gpointer) {
                     auto* state = glib::attached<ButtonState>(pressed, "tanwick-button");
                     // The locked pointer keeps the model alive while its action runs, even if the
                     // action drops the last other owner.
                     if (auto owner = state->button.lock()) owner->sendAction();
                   }),
                   nullptr);
  return widget;
}

std::string gtkButtonTintStyleSheet(const Color& tint) {
  char alpha[32];
  const auto written = std::to_chars(alpha, alpha + sizeof alpha, tint.alpha);
  return "button { color: rgba(" + std::to_string(byte(tint.red)) + "," + std::to_string(byte(tint.green)) + "," +
         std::to_string(byte(tint.blue)) + "," + std::string(alpha, written.ptr) + "); }";
}

}  // namespace twk

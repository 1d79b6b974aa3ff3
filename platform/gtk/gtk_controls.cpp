#include "platform/gtk/gtk_controls.hpp"

#include "platform/ui/button.hpp"
#include "platform/ui/date_picker.hpp"

#include <gtk/gtk.h>

#include <cmath>
#include <string>

namespace twk {
namespace {

struct ButtonState {
  std::weak_ptr<Button> button;
  GtkCssProvider* tint = nullptr;
  ~ButtonState() { g_object_unref(tint); }
};

int byte(double component) { return static_cast<int>(std::lround(component * 255)); }

void showButton(GtkWidget* widget, const Button& button, ButtonState& state) {
  gtk_button_set_label(GTK_BUTTON(widget), button.title().value_or("").c_str());
  const Color& tint = button.tintColor();
  const std::string css = "button { color: rgba(" + std::to_string(byte(tint.red)) + "," +
                          std::to_string(byte(tint.green)) + "," + std::to_string(byte(tint.blue)) + "," +
                          std::to_string(tint.alpha) + "); }";
  gtk_css_provider_load_from_data(state.tint, css.c_str(), -1);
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
  auto* state = new ButtonState{button, gtk_css_provider_new()};
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_style_context_add_provider(gtk_widget_get_style_context(widget), GTK_STYLE_PROVIDER(state->tint),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  G_GNUC_END_IGNORE_DEPRECATIONS
  g_object_set_data_full(G_OBJECT(widget), "tanwick-button", state,
                         [](gpointer data) { delete static_cast<ButtonState*>(data); });
  showButton(widget, *button, *state);
  // The model outlives nothing here: the widget holds it weakly and it calls back weakly.
  GWeakRef* weakWidget = g_new0(GWeakRef, 1);
  g_weak_ref_init(weakWidget, widget);
  auto shared = std::shared_ptr<GWeakRef>(weakWidget, [](GWeakRef* ref) {
    g_weak_ref_clear(ref);
    g_free(ref);
  });
  button->setDisplayObserver([shared, model = std::weak_ptr<Button>(button)] {
    auto* held = static_cast<GtkWidget*>(g_weak_ref_get(shared.get()));
    auto owner = model.lock();
    if (held && owner) {
      showButton(held, *owner, *static_cast<ButtonState*>(g_object_get_data(G_OBJECT(held), "tanwick-button")));
    }
    if (held) g_object_unref(held);
  });
  g_signal_connect(widget, "clicked", G_CALLBACK(+[](GtkButton* pressed, gpointer) {
                     auto* state = static_cast<ButtonState*>(g_object_get_data(G_OBJECT(pressed), "tanwick-button"));
                     if (auto owner = state->button.lock()) owner->sendAction();
                   }),
                   nullptr);
  return widget;
}

}  // namespace twk

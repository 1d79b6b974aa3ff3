#include "platform/gtk/gtk_web_ui_presenter.hpp"

#include "platform/foundation/json.hpp"
#include "platform/foundation/log.hpp"
#include "platform/foundation/run_loop.hpp"
#include "platform/glib/glib_box.hpp"
#include "platform/gtk/gtk_web_view.hpp"
#include "platform/gtk/window_system_text.hpp"

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <utility>

namespace twk {

namespace {

// No value and an empty queue mean different things. An unset or empty variable gives no value, so
// windows are shown; a named file that is empty or cannot be opened gives an empty queue, which
// still counts as scripted and yields default answers.
std::optional<std::deque<std::string>> readScriptedAnswers() {
  const char* path = std::getenv("TANWICK_DIALOG_ANSWERS");
  if (!path || !*path) return std::nullopt;
  std::deque<std::string> lines;
  std::ifstream file(path);
  for (std::string line; std::getline(file, line);) {
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

// One alert window: it tells once that it is on screen and answers once, whichever way
// the window goes.
struct AlertWindow {
  std::function<void(const AlertAnswer&)> answer;
  std::function<void()> presented;
  GtkWidget* entry = nullptr;
  // The button reported when the window is closed without pressing one.
  std::size_t closeButton = 0;
  bool answered = false;

  void shown() {
    if (!presented) return;
    // Taking the callback out leaves the member empty, so later calls, from another mapping or
    // from press, do nothing.
    auto run = std::exchange(presented, {});
    // Not inside GTK's mapping of the window: whoever waits may present the next one.
    mainRunLoop().post(std::move(run));
  }

  void press(GtkWindow* window, std::size_t button) {
    // A button and the window's closing both end up here, and the first one wins.
    if (answered) return;
    answered = true;
    // Covers an alert that is answered before its window was mapped: the presented callback is
    // still posted.
    shown();
    // Copied before the window is destroyed, because GTK owns the entry's text.
    const std::string text = entry ? gtk_editable_get_text(GTK_EDITABLE(entry)) : "";
    answer(AlertAnswer{button, text});
    // Comes last because this object is attached to the window and may be freed with it; no member
    // may be touched afterwards.
    gtk_window_destroy(window);
  }
};

}  // namespace

std::shared_ptr<GtkWebUIPresenter> GtkWebUIPresenter::install() {
  // The script is read once, here; later changes to the variable or the file have no effect on
  // this presenter.
  auto presenter = std::make_shared<GtkWebUIPresenter>(readScriptedAnswers());
  setWebUIPresenter(presenter);
  return presenter;
}

GtkWebUIPresenter::GtkWebUIPresenter(std::optional<std::deque<std::string>> scriptedAnswers)
    : scriptedAnswers_(std::move(scriptedAnswers)) {}

GtkWebUIPresenter::~GtkWebUIPresenter() {
  for (auto& [view, window] : viewWindows_) gtk_window_destroy(window);
}

GtkWindow* GtkWebUIPresenter::parentWindow() const {
  // An explicitly set parent wins over the first toplevel in GTK's list; with neither, the result
  // is null and callers leave the new window without a parent.
  if (parent_) return parent_;
  GListModel* toplevels = gtk_window_get_toplevels();
  if (g_list_model_get_n_items(toplevels) == 0) return nullptr;
  // The toplevel list keeps the window alive; the item's own reference is not needed.
  auto* window = GTK_WINDOW(g_list_model_get_item(toplevels, 0));
  g_object_unref(window);
  return window;
}

void GtkWebUIPresenter::presentAlert(const Alert& alert, std::function<void(const AlertAnswer&)> answer,
                                     std::function<void()> presented) {
  const Alert shown = shownAlert(alert);
  if (scriptedAnswers_) {
    answerFromScript(shown, answer, std::move(presented));
  } else {
    showAlertWindow(shown, std::move(answer), std::move(presented));
  }
}

Json GtkWebUIPresenter::takeScriptedAnswer() {
  // Requires a script to be present. An exhausted queue gives JSON null, which callers treat as no
  // particular answer.
  if (scriptedAnswers_->empty()) return nullptr;
  // The last argument turns exceptions off, so a malformed line yields a discarded value. The line
  // is removed all the same and uses up one turn, which keeps later lines matched to later alerts.
  Json line = Json::parse(scriptedAnswers_->front(), nullptr, false);
  scriptedAnswers_->pop_front();
  return line.is_discarded() ? Json(nullptr) : line;
}

void GtkWebUIPresenter::answerFromScript(const Alert& alert, const std::function<void(const AlertAnswer&)>& answer,
                                         std::function<void()> presented) {
  // Defaults for whatever the line leaves out: the last button and the field's initial text. With
  // the buttons OK and Cancel that is index 1.
  AlertAnswer scripted{alert.buttons.empty() ? 0 : alert.buttons.size() - 1, alert.textField.value_or("")};
  {
    const Json line = takeScriptedAnswer();
    if (line.is_object()) {
      // The button may be given by index or by label. With OK and Cancel, both 0 and "OK" select
      // index 0, while 5, -1 or an unknown label leaves the default of 1. Of two equal labels the
      // first is taken.
      if (auto button = line.find("button"); button != line.end()) {
        if (button->is_number_unsigned() && button->get<std::size_t>() < alert.buttons.size()) {
          scripted.buttonIndex = button->get<std::size_t>();
        } else if (button->is_string()) {
          auto named = std::find(alert.buttons.begin(), alert.buttons.end(), button->get<std::string>());
          if (named != alert.buttons.end())
            scripted.buttonIndex = static_cast<std::size_t>(named - alert.buttons.begin());
        }
      }
      if (auto text = line.find("text"); text != line.end() && text->is_string())
        scripted.text = text->get<std::string>();
    }
  }
  // An alert without buttons keeps index 0, which must not be used to look up a label.
  const std::string pressed = alert.buttons.empty() ? std::string() : alert.buttons[scripted.buttonIndex];
  if (alert.textField) {
    log(R"(Scripted answer to the alert "%@" (%@): %@ with the text "%@")", alert.title, alert.message, pressed,
        scripted.text);
  } else {
    log(R"(Scripted answer to the alert "%@" (%@): %@)", alert.title, alert.message, pressed);
  }
  // As with a person, the alert is on screen and then answered on later turns, never
  // inside the presenting call.
  if (presented) mainRunLoop().post(std::move(presented));
  // The callback and the answer are captured by copy, since this function's locals are gone when
  // the posted call runs.
  mainRunLoop().post([answer, scripted] { answer(scripted); });
}

void GtkWebUIPresenter::presentPanel(const std::string& name, std::function<void(const Json&)> scripted) {
  if (!scriptedAnswers_) return;  // a person answers through the panel's controls
  // Panels draw on the same queue as alerts, so the lines must stand in the order in which both
  // appear. The callback gets the parsed value as it is, null included, and has to check its
  // shape.
  Json line = takeScriptedAnswer();
  log("Scripted answer to the panel \"%@\": %@", name, line.dump());
  mainRunLoop().post([scripted = std::move(scripted), line = std::move(line)] { scripted(line); });
}

void GtkWebUIPresenter::showAlertWindow(const Alert& alert, std::function<void(const AlertAnswer&)> answer,
                                        std::function<void()> presented) {
  GtkWindow* window = GTK_WINDOW(gtk_window_new());
  gtk_window_set_title(window, windowSystemText(alert.title).c_str());
  gtk_window_set_modal(window, TRUE);
  gtk_window_set_resizable(window, FALSE);
  if (GtkWindow* parent = parentWindow()) gtk_window_set_transient_for(window, parent);

  // Attached to the window so that the signal handlers can find it by key; the raw pointer here
  // serves just to fill it in.
  auto* state = &glib::attach(window, "tanwick-alert", std::make_unique<AlertWindow>());
  state->answer = std::move(answer);
  state->presented = std::move(presented);
  state->closeButton = alert.buttons.empty() ? 0 : alert.buttons.size() - 1;

  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_widget_set_margin_top(box, 18);
  gtk_widget_set_margin_bottom(box, 18);
  gtk_widget_set_margin_start(box, 18);
  gtk_widget_set_margin_end(box, 18);
  GtkWidget* message = gtk_label_new(alert.message.c_str());
  gtk_label_set_wrap(GTK_LABEL(message), TRUE);
  gtk_box_append(GTK_BOX(box), message);
  if (alert.textField) {
    state->entry = gtk_entry_new();
    gtk_editable_set_text(GTK_EDITABLE(state->entry), alert.textField->c_str());
    gtk_box_append(GTK_BOX(box), state->entry);
  }
  GtkWidget* buttons = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_widget_set_halign(buttons, GTK_ALIGN_END);
  for (std::size_t index = 0; index < alert.buttons.size(); ++index) {
    GtkWidget* button = gtk_button_new_with_label(alert.buttons[index].c_str());
    // The index is stored in the pointer value itself, with nothing to free. Index 0 is stored as
    // null and reads back as 0, so the first button needs no special case.
    g_object_set_data(G_OBJECT(button), "tanwick-button", GSIZE_TO_POINTER(index));
    g_signal_connect(button, "clicked", G_CALLBACK(+[](GtkButton* pressed, GtkWindow* owner) {
                       auto* alertWindow = glib::attached<AlertWindow>(owner, "tanwick-alert");
                       alertWindow->press(owner,
                                          GPOINTER_TO_SIZE(g_object_get_data(G_OBJECT(pressed), "tanwick-button")));
                     }),
                     window);
    gtk_box_append(GTK_BOX(buttons), button);
  }
  gtk_box_append(GTK_BOX(box), buttons);
  gtk_window_set_child(window, box);
  // Escape closes the window, and closing it presses the last button (Cancel where there
  // is one): every alert answers, whichever way it goes.
  GtkEventController* keys = gtk_shortcut_controller_new();
  // The built-in close action raises close-request, so Escape takes the same path as the window's
  // own close button.
  gtk_shortcut_controller_add_shortcut(GTK_SHORTCUT_CONTROLLER(keys),
                                       gtk_shortcut_new(gtk_keyval_trigger_new(GDK_KEY_Escape, GdkModifierType(0)),
                                                        gtk_named_action_new("window.close")));
  gtk_widget_add_controller(GTK_WIDGET(window), keys);
  g_signal_connect(window, "close-request", G_CALLBACK(+[](GtkWindow* owner, gpointer) -> gboolean {
                     auto* alertWindow = glib::attached<AlertWindow>(owner, "tanwick-alert");
                     alertWindow->press(owner, alertWindow->closeButton);
                     // The press has already destroyed the window, so GTK's default handling is
                     // stopped.
                     return TRUE;
                   }),
                   nullptr);
  // Connected before the window is presented below, so its first mapping is not missed.
  g_signal_connect(window, "map", G_CALLBACK(+[](GtkWidget* owner, gpointer) {
                     auto* alertWindow = glib::attached<AlertWindow>(owner, "tanwick-alert");
                     // The field's text starts selected, so typing replaces it.
                     if (alertWindow->entry) {
                       gtk_widget_grab_focus(alertWindow->entry);
                       gtk_editable_select_region(GTK_EDITABLE(alertWindow->entry), 0, -1);
                     }
                     alertWindow->shown();
                   }),
                   nullptr);
  gtk_window_present(window);
}

void GtkWebUIPresenter::presentView(const std::shared_ptr<View>& view) {
  auto webView = std::dynamic_pointer_cast<GtkWebView>(view);
  // Views of another kind are ignored, and so is a web view that already has a window: a second
  // window could not hold the same widget.
  if (!webView || viewWindows_.contains(view.get())) return;
  GtkWindow* window = GTK_WINDOW(gtk_window_new());
  GtkWindow* parent = parentWindow();
  if (parent) {
    gtk_window_set_transient_for(window, parent);
    // The new window opens at the parent's current size; without a parent, GTK chooses.
    gtk_window_set_default_size(window, gtk_widget_get_width(GTK_WIDGET(parent)),
                                gtk_widget_get_height(GTK_WIDGET(parent)));
  }
  gtk_window_set_child(window, webView->widget());
  // Closing the window closes the page, which then asks for its own dismissal.
  g_signal_connect(window, "close-request", G_CALLBACK(+[](GtkWindow*, WebKitWebView* page) -> gboolean {
                     // Asks the page to close, which lets its beforeunload handler object.
                     // Returning TRUE keeps the window until dismissView destroys it.
                     webkit_web_view_try_close(page);
                     return TRUE;
                   }),
                   webView->webKitWebView());
  viewWindows_[view.get()] = window;
  gtk_window_present(window);
}

void GtkWebUIPresenter::dismissView(const std::shared_ptr<View>& view) {
  auto it = viewWindows_.find(view.get());
  // An unknown or already dismissed view is ignored, so a repeated dismissal does no harm.
  if (it == viewWindows_.end()) return;
  gtk_window_destroy(it->second);
  // Erasing the entry keeps the destructor from destroying the window again and lets the same view
  // be presented anew.
  viewWindows_.erase(it);
}

}  // namespace twk

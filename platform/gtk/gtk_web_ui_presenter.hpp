#pragma once
// Alerts and extra web views as GTK windows over the application window; panels are
// the window's own views, answered by a person through their controls.
//
// Scripted answers: when the environment variable TANWICK_DIALOG_ANSWERS names a file,
// alerts are not shown; each alert and each panel takes the next line of that file as
// its answer. For an alert: a JSON object {"button": <index from 0 or title>, "text":
// <text field contents>} ("text" optional; a missing button or a file that has run out
// presses the last button). For a panel: the line's JSON object as it stands, read by
// the panel's owner (a date picker reads {"button": "Done", "date": "..."}). Each answer
// is logged. Tests answer the program's dialogs this way; a page can neither set the
// environment nor write the file.
#include "platform/web/web_ui_presenter.hpp"

#include <deque>
#include <map>
#include <optional>
#include <string>

typedef struct _GtkWindow GtkWindow;

namespace twk {

class GtkWebUIPresenter : public WebUIPresenter {
 public:
  // Reads TANWICK_DIALOG_ANSWERS, makes a fresh presenter the installed one and returns it.
  static std::shared_ptr<GtkWebUIPresenter> install();

  // Scripted answers, one a line; absent shows real dialogs.
  explicit GtkWebUIPresenter(std::optional<std::deque<std::string>> scriptedAnswers);
  ~GtkWebUIPresenter() override;

  // The window alerts and extra views are shown over; without one, the first toplevel.
  void setParentWindow(GtkWindow* window) { parent_ = window; }

  using WebUIPresenter::presentAlert;
  void presentAlert(const Alert& alert, std::function<void(const AlertAnswer&)> answer,
                    std::function<void()> presented) override;
  void presentView(const std::shared_ptr<View>& view) override;
  void dismissView(const std::shared_ptr<View>& view) override;
  void presentPanel(const std::string& name, std::function<void(const Json& answer)> scripted) override;

 private:
  GtkWindow* parentWindow() const;
  // The next scripted line as JSON (null when the file has run out or the line is not JSON).
  Json takeScriptedAnswer();
  void answerFromScript(const Alert& alert, const std::function<void(const AlertAnswer&)>& answer,
                        std::function<void()> presented);
  void showAlertWindow(const Alert& alert, std::function<void(const AlertAnswer&)> answer,
                       std::function<void()> presented);

  std::optional<std::deque<std::string>> scriptedAnswers_;
  GtkWindow* parent_ = nullptr;
  std::map<const View*, GtkWindow*> viewWindows_;
};

}  // namespace twk

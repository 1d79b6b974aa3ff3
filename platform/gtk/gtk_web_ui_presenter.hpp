#pragma once
// Alerts and extra web views as GTK windows over the application window.
//
// Scripted answers: when the environment variable TANWICK_DIALOG_ANSWERS names a file,
// alerts are not shown; each one takes the next line of that file as its answer: a JSON
// object {"button": <index or title>, "text": <text field contents>} ("text" optional;
// a missing button or a file that has run out presses the last button). Each answer is
// logged. Tests answer the page's dialogs this way; a page can neither set the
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

  void presentAlert(const Alert& alert, std::function<void(const AlertAnswer&)> answer) override;
  void presentView(const std::shared_ptr<View>& view) override;
  void dismissView(const std::shared_ptr<View>& view) override;

 private:
  GtkWindow* parentWindow() const;
  void answerFromScript(const Alert& alert, const std::function<void(const AlertAnswer&)>& answer);
  void showAlertWindow(const Alert& alert, std::function<void(const AlertAnswer&)> answer);

  std::optional<std::deque<std::string>> scriptedAnswers_;
  GtkWindow* parent_ = nullptr;
  std::map<const View*, GtkWindow*> viewWindows_;
};

}  // namespace twk

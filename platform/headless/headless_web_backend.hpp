#pragma once
// The headless web backend and page-UI presenter: web views that record, alerts and
// panels that the test answers.
#include "platform/headless/headless_web_view.hpp"
#include "platform/web/web_backend.hpp"
#include "platform/web/web_ui_presenter.hpp"

#include <deque>
#include <memory>
#include <vector>

namespace twk {

class HeadlessWebBackend : public WebBackend {
 public:
  // Makes a fresh backend the installed one and returns it.
  static std::shared_ptr<HeadlessWebBackend> install();

  std::shared_ptr<WebView> makeWebView(const Rect& frame, const WebViewConfiguration& configuration) override;

  // Every web view made, in order.
  const std::vector<std::shared_ptr<HeadlessWebView>>& webViews() const { return webViews_; }
  // A platform without web views: makeWebView answers null.
  void setRefusesWebViews(bool refuses) { refusesWebViews_ = refuses; }

 private:
  std::vector<std::shared_ptr<HeadlessWebView>> webViews_;
  bool refusesWebViews_ = false;
};

class HeadlessWebUIPresenter : public WebUIPresenter {
 public:
  struct PresentedAlert {
    Alert alert;
    bool answered = false;
  };

  static std::shared_ptr<HeadlessWebUIPresenter> install();

  using WebUIPresenter::presentAlert;
  // The alert counts as on screen on the next turn of the main run loop.
  void presentAlert(const Alert& alert, std::function<void(const AlertAnswer&)> answer,
                    std::function<void()> presented) override;
  void presentView(const std::shared_ptr<View>& view) override;
  void dismissView(const std::shared_ptr<View>& view) override;
  void presentPanel(const std::string& name, std::function<void(const Json& answer)> scripted) override;

  // Every alert presented, in order.
  const std::deque<PresentedAlert>& alerts() const { return alerts_; }
  // Presses a button of the oldest alert still shown, with `text` in its text field.
  // False when no alert is shown.
  bool answer(std::size_t buttonIndex, const std::string& text = {});
  const std::vector<std::shared_ptr<View>>& presentedViews() const { return presentedViews_; }

  // The names of the panels presented, in order.
  const std::vector<std::string>& panels() const { return panelNames_; }
  // Hands `answer` to the oldest panel not yet answered, as an answer file would.
  // False when there is none.
  bool answerPanel(const Json& answer);

 private:
  struct Shown {
    std::function<void(const AlertAnswer&)> answer;
    std::shared_ptr<std::function<void()>> presented;  // emptied once it has run
  };
  std::deque<PresentedAlert> alerts_;
  std::deque<Shown> pendingAnswers_;
  std::vector<std::shared_ptr<View>> presentedViews_;
  std::vector<std::string> panelNames_;
  std::deque<std::function<void(const Json&)>> pendingPanels_;
};

}  // namespace twk

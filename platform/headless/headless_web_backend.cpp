#include "platform/headless/headless_web_backend.hpp"

#include <algorithm>

namespace twk {

std::shared_ptr<HeadlessWebBackend> HeadlessWebBackend::install() {
  auto backend = std::make_shared<HeadlessWebBackend>();
  setWebBackend(backend);
  return backend;
}

std::shared_ptr<WebView> HeadlessWebBackend::makeWebView(const Rect& frame, const WebViewConfiguration& configuration) {
  if (refusesWebViews_) return nullptr;
  auto view = std::make_shared<HeadlessWebView>(frame, configuration);
  webViews_.push_back(view);
  return view;
}

std::shared_ptr<HeadlessWebUIPresenter> HeadlessWebUIPresenter::install() {
  auto presenter = std::make_shared<HeadlessWebUIPresenter>();
  setWebUIPresenter(presenter);
  return presenter;
}

void HeadlessWebUIPresenter::presentAlert(const Alert& alert, std::function<void(const AlertAnswer&)> answer) {
  alerts_.push_back({alert, false});
  pendingAnswers_.push_back(std::move(answer));
}

bool HeadlessWebUIPresenter::answer(std::size_t buttonIndex, const std::string& text) {
  auto shown = std::find_if(alerts_.begin(), alerts_.end(), [](const PresentedAlert& a) { return !a.answered; });
  if (shown == alerts_.end()) return false;
  shown->answered = true;
  auto answer = std::move(pendingAnswers_.front());
  pendingAnswers_.pop_front();
  answer(AlertAnswer{buttonIndex, text});
  return true;
}

void HeadlessWebUIPresenter::presentView(const std::shared_ptr<View>& view) { presentedViews_.push_back(view); }

void HeadlessWebUIPresenter::dismissView(const std::shared_ptr<View>& view) {
  std::erase(presentedViews_, view);
}

}  // namespace twk

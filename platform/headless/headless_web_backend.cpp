/*
 * Lets a test stand in for the web engine and for the user who answers page dialogs. Presented
 * alerts and panels wait in queues until the test calls answer or answerPanel, which release them
 * oldest first. `alerts_` keeps answered entries as a log while `pendingAnswers_` holds callbacks
 * for unanswered alerts alone, so the first unanswered log entry belongs to the front of that
 * queue.
 */
#include "platform/headless/headless_web_backend.hpp"

#include "platform/foundation/run_loop.hpp"

#include <algorithm>
#include <utility>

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

namespace {
void runOnce(const std::shared_ptr<std::function<void()>>& once) {
  // The function is emptied before it runs, so the posted turn and an early answer share a single
  // run between them.
  if (!*once) return;
  auto run = std::exchange(*once, {});
  run();
}
}  // namespace

void HeadlessWebUIPresenter::presentAlert(const Alert& alert, std::function<void(const AlertAnswer&)> answer,
                                          std::function<void()> presented) {
  alerts_.push_back({alert, false});
  auto once = std::make_shared<std::function<void()>>(std::move(presented));
  pendingAnswers_.push_back({std::move(answer), once});
  mainRunLoop().post([once] { runOnce(once); });
}

bool HeadlessWebUIPresenter::answer(std::size_t buttonIndex, const std::string& text) {
  auto shown = std::find_if(alerts_.begin(), alerts_.end(), [](const PresentedAlert& a) { return !a.answered; });
  if (shown == alerts_.end()) return false;
  shown->answered = true;
  // Taken off the queue before its callbacks run, so a callback may present or answer another
  // alert.
  auto pending = std::move(pendingAnswers_.front());
  pendingAnswers_.pop_front();
  // An alert answered before the loop turns is still reported as presented first.
  runOnce(pending.presented);
  pending.answer(AlertAnswer{buttonIndex, text});
  return true;
}

void HeadlessWebUIPresenter::presentPanel(const std::string& name, std::function<void(const Json&)> scripted) {
  panelNames_.push_back(name);
  pendingPanels_.push_back(std::move(scripted));
}

bool HeadlessWebUIPresenter::answerPanel(const Json& answer) {
  if (pendingPanels_.empty()) return false;
  auto scripted = std::move(pendingPanels_.front());
  pendingPanels_.pop_front();
  scripted(answer);
  return true;
}

void HeadlessWebUIPresenter::presentView(const std::shared_ptr<View>& view) { presentedViews_.push_back(view); }

void HeadlessWebUIPresenter::dismissView(const std::shared_ptr<View>& view) { std::erase(presentedViews_, view); }

}  // namespace twk

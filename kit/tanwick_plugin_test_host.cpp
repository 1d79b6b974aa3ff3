#include "kit/tanwick_plugin_test_host.hpp"

#include "host/testing/test_host.hpp"
#include "platform/foundation/background_queue.hpp"
#include "platform/headless/headless_run_loop.hpp"
#include "platform/headless/headless_ui_backend.hpp"

struct TanwickPluginTestHost::State {
  std::shared_ptr<twk::HeadlessRunLoop> loop = twk::HeadlessRunLoop::install();
  std::shared_ptr<twk::HeadlessUIBackend> ui = twk::HeadlessUIBackend::install();
  TWKTestHost host;
};

TanwickPluginTestHost::TanwickPluginTestHost() : state_(std::make_unique<State>()) {}

TanwickPluginTestHost::~TanwickPluginTestHost() = default;

void TanwickPluginTestHost::add(const std::shared_ptr<TWKPlugin>& plugin, const std::string& serviceName) {
  plugin->initWithWebViewEngine(state_->host.engine());
  state_->host.viewController()->registerPluginWithPluginName(plugin, serviceName);
}

bool TanwickPluginTestHost::send(const std::string& callbackId, const std::string& service, const std::string& action,
                                 Json arguments) {
  const bool called = state_->host.send(Json::array({callbackId, service, action, std::move(arguments)}));
  settle();
  return called;
}

void TanwickPluginTestHost::advance(double seconds) {
  state_->loop->advance(seconds);
  settle();
}

void TanwickPluginTestHost::settle() {
  // Background work posts its answers back to the main thread: alternate until both rest.
  do {
    twk::BackgroundQueue::shared().waitUntilIdle();
  } while (state_->loop->runUntilIdle() > 0);
}

std::vector<TanwickPluginTestHost::Answer> TanwickPluginTestHost::answers() const {
  std::vector<Answer> answers;
  for (const auto& callback : state_->host.callbacks())
    answers.push_back({callback.callbackId, callback.status, callback.message, callback.keepCallback});
  return answers;
}

std::vector<std::string> TanwickPluginTestHost::scripts() const { return state_->host.engine()->evaluatedScripts(); }

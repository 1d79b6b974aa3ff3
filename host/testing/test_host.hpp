#pragma once
// A host for plug-in tests: a view controller with its bridge, driving a recording
// engine.
//
//   TWKTestHost host;
//   host.addPlugin<MyPlugin>("My");
//   host.send(Json::parse(R"(["cb1","My","doIt",[1]])"));
//   loop->runUntilIdle();
//   EXPECT_EQ(host.callbacks(), ...);
#include "host/command_queue.hpp"
#include "host/plugin.hpp"
#include "host/testing/recording_engine.hpp"
#include "host/view_controller.hpp"

#include <memory>
#include <string>
#include <utility>

class TWKTestHost {
 public:
  TWKTestHost();

  const std::shared_ptr<TWKRecordingEngine>& engine() const { return engine_; }
  const std::shared_ptr<TWKViewController>& viewController() const { return viewController_; }

  // A plug-in of class P created with `args`, initialised with the engine and
  // registered for `serviceName`, as the registry would create it.
  template <typename P, typename... Args>
  std::shared_ptr<P> addPlugin(const std::string& serviceName, Args&&... args) {
    auto plugin = std::make_shared<P>(std::forward<Args>(args)...);
    plugin->initWithWebViewEngine(engine_);
    viewController_->registerPluginWithPluginName(plugin, serviceName);
    return plugin;
  }

  // Runs one command entry [callbackId, service, action, arguments] the way a script
  // message from the page runs: outside any pass, so answers reach the page on a
  // later turn of the main run loop. True when a plug-in action was called.
  bool send(Json entry);

  // The callback statements that reached the page so far, read back.
  std::vector<TWKPageCallback> callbacks() const { return engine_->callbacks(); }

 private:
  std::shared_ptr<TWKRecordingEngine> engine_;
  std::shared_ptr<TWKViewController> viewController_;
};

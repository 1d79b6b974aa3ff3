// The plug-in registry of the host view controller: one instance per plug-in class,
// created on first use and found by service name.
#include "host/command_delegate_impl.hpp"
#include "host/plugin.hpp"
#include "host/plugin_class_table.hpp"
#include "host/settings.hpp"
#include "host/timer.hpp"
#include "host/view_controller.hpp"
#include "platform/foundation/ascii_case.hpp"
#include "platform/foundation/log.hpp"
#include "platform/foundation/rule_checks.hpp"

std::shared_ptr<TWKPlugin> TWKViewController::getCommandInstance(const std::string& pluginName) {
  TWK_ASSERT_MAIN_THREAD();
  auto mapped = pluginsMap_.find(twk::lowercase(pluginName));
  if (mapped == pluginsMap_.end()) return nullptr;
  const std::string& className = mapped->second;

  if (auto existing = pluginObjects_.find(className); existing != pluginObjects_.end()) return existing->second;

  // Classes of the application itself may be known only under its executable's name.
  for (const auto& candidate : {className, bundleExecutable_ + "." + className}) {
    if (auto plugin = createPlugin(candidate)) {
      registerPluginWithClassName(plugin, className);
      return plugin;
    }
  }
  twk::log("TWKPlugin class %@ (pluginName: %@) does not exist.", className, pluginName);
  return nullptr;
}

std::shared_ptr<TWKPlugin> TWKViewController::createPlugin(const std::string& className) {
  auto plugin = TWKPluginClassTable::shared().create(className);
  if (plugin) plugin->initWithWebViewEngine(webViewEngine_);
  return plugin;
}

void TWKViewController::registerPluginWithClassName(const std::shared_ptr<TWKPlugin>& plugin,
                                                    const std::string& className) {
  TWK_ASSERT_MAIN_THREAD();
  attachPlugin(plugin, className);
}

void TWKViewController::registerPluginWithPluginName(const std::shared_ptr<TWKPlugin>& plugin,
                                                     const std::string& pluginName) {
  TWK_ASSERT_MAIN_THREAD();
  pluginsMap_[twk::lowercase(pluginName)] = plugin->className();
  attachPlugin(plugin, plugin->className());
}

void TWKViewController::attachPlugin(const std::shared_ptr<TWKPlugin>& plugin, const std::string& className) {
  // The links come first: a plug-in may answer or look up others from pluginInitialize.
  plugin->setViewController(shared_from_this());
  plugin->setCommandDelegate(commandDelegate_);
  pluginObjects_[className] = plugin;
  plugin->pluginInitialize();
  if (plugin->hearsApplicationEvents()) plugin->observeApplicationEvents();
}

void TWKViewController::createStartupPlugins() {
  TWK_ASSERT_MAIN_THREAD();
  if (startupPluginNames_.empty()) return;
  TWKTimer::start("TotalPluginStartup");
  for (const auto& pluginName : startupPluginNames_) {
    TWKTimer::start(pluginName);
    getCommandInstance(pluginName);
    TWKTimer::stop(pluginName);
  }
  TWKTimer::stop("TotalPluginStartup");
}

void TWKViewController::disposePlugins() {
  TWK_ASSERT_MAIN_THREAD();
  // A copy: a plug-in's dispose may still look up another plug-in.
  const auto plugins = pluginObjects_;
  for (const auto& [className, plugin] : plugins) plugin->dispose();
  pluginObjects_.clear();
}

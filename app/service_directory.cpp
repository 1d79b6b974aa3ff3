#include "app/service_directory.hpp"

#include "host/plugin_class_table.hpp"
#include "host/plugin_result.hpp"
#include "host/view_controller.hpp"

TWKServiceDirectory::TWKServiceDirectory() : TWKPlugin(kClassName) {}

const TWKActionTable& TWKServiceDirectory::actions() const {
  static const auto table = TWKActionTable::of<TWKServiceDirectory>({{"services", &TWKServiceDirectory::services}});
  return table;
}

void TWKServiceDirectory::services(const TWKInvokedUrlCommand& command) {
  auto host = viewController();
  auto delegate = commandDelegate();
  if (!host || !delegate) return;
  delegate->sendPluginResult(
      TWKPluginResult::resultWithStatusMessageAsDictionary(TWKCommandStatusOK, Json{{"services", describe(*host)}}),
      command.callbackId());
}

Json TWKServiceDirectory::describe(const TWKViewController& host) {
  Json services = Json::object();
  for (const auto& [service, className] : host.pluginsMap()) {
    Json actions = nullptr;
    // A class not created yet is made only to read its table: plug-ins do their work in
    // pluginInitialize, which this instance never gets.
    std::shared_ptr<TWKPlugin> plugin;
    if (auto existing = host.pluginObjects().find(className); existing != host.pluginObjects().end())
      plugin = existing->second;
    else
      plugin = TWKPluginClassTable::shared().create(className);
    if (plugin) actions = plugin->actions().names();
    services[service] = Json{{"className", className}, {"actions", std::move(actions)}};
  }
  return services;
}

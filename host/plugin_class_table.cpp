/*
 * Keeps one process-wide map from class name to factory, which create consults to build a plug-in
 * on request.
 */
#include "host/plugin_class_table.hpp"

#include "host/plugin.hpp"

TWKPluginClassTable& TWKPluginClassTable::shared() {
  static TWKPluginClassTable table;
  return table;
}

void TWKPluginClassTable::add(const std::string& className, Factory factory) {
  // Adding a name again replaces its factory; plug-ins already created are not affected.
  factories_[className] = std::move(factory);
}

void TWKPluginClassTable::remove(const std::string& className) { factories_.erase(className); }

bool TWKPluginClassTable::contains(const std::string& className) const { return factories_.count(className) > 0; }

std::shared_ptr<TWKPlugin> TWKPluginClassTable::create(const std::string& className) const {
  auto it = factories_.find(className);
  // Runs the factory on each call; nothing is cached here.
  return it == factories_.end() ? nullptr : it->second();
}

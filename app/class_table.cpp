#include "app/class_table.hpp"

#include "host/logger.hpp"
#include "host/plugin_class_table.hpp"

void registerTanwickClasses() {
  auto& table = TWKPluginClassTable::shared();
  table.add<TWKLogger>("TWKLogger");
}

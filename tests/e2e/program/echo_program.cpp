// The tanwick program with the end-to-end tests' echo plug-in in its class table.
#include "app/gtk_program.hpp"
#include "host/plugin_class_table.hpp"
#include "tests/e2e/program/echo_plugin.hpp"

int main(int argc, char** argv) {
  TWKPluginClassTable::shared().add<E2EEcho>("E2EEcho");
  return tanwickGtkMain(argc, argv);
}

// The modules the runtime refuses, built against the installed kit with pkg-config:
// -DKIND=<one of the names below>.
#include "kit/tanwick_plugin.hpp"

namespace {
class Stray : public TWKPlugin {
 public:
  Stray() : TWKPlugin("Stray") {}
};
}  // namespace

#define old_kit 1
#define no_entry 2
#define null_module 3
#define built_in_name 4
#define duplicate 5

#if KIND == no_entry
extern "C" __attribute__((visibility("default"))) int tanwick_plugin_version(void) { return 1; }
#elif KIND == built_in_name
TANWICK_PLUGIN_MODULE(TANWICK_PLUGIN_CLASS(Stray, "TWKLogger"))
#elif KIND == duplicate
TANWICK_PLUGIN_MODULE(TANWICK_PLUGIN_CLASS(Stray, "Stray"), TANWICK_PLUGIN_CLASS(Stray, "Stray"))
#else
extern "C" __attribute__((visibility("default"))) const TanwickPluginModule* tanwick_plugin_module(void) {
#if KIND == old_kit
  static const TanwickPluginClass classes[] = {TANWICK_PLUGIN_CLASS(Stray, "Stray")};
  static const TanwickPluginModule module{TANWICK_PLUGIN_KIT_VERSION + 98, classes, 1};
  return &module;
#else
  return nullptr;
#endif
}
#endif

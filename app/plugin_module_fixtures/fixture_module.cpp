// One module of the loader's fixtures; FIXTURE_KIND picks what its entry point lists.
#include "kit/tanwick_plugin.hpp"

namespace {

class FixtureEcho : public TWKPlugin {
 public:
  FixtureEcho() : TWKPlugin("FixtureEcho") {}
  const TWKActionTable& actions() const override {
    static const auto table = TWKActionTable::of<FixtureEcho>({{"echo", &FixtureEcho::echo}});
    return table;
  }
  void echo(const TWKInvokedUrlCommand& command) {
    commandDelegate()->sendPluginResult(
        TWKPluginResult::resultWithStatusMessageAsArray(TWKCommandStatusOK, command.arguments()), command.callbackId());
  }
};

class FixtureOther : public TWKPlugin {
 public:
  FixtureOther() : TWKPlugin("FixtureOther") {}
};

}  // namespace

#define FIXTURE_GOOD 1
#define FIXTURE_OLD_KIT 2
#define FIXTURE_NO_ENTRY 3
#define FIXTURE_NULL_MODULE 4
#define FIXTURE_EMPTY_LIST 5
#define FIXTURE_DUPLICATE 6
#define FIXTURE_NULL_FACTORY 7
#define FIXTURE_NAMELESS 8
#define FIXTURE_BUILT_IN_NAME 9

#if FIXTURE_KIND == FIXTURE_GOOD
TANWICK_PLUGIN_MODULE(TANWICK_PLUGIN_CLASS(FixtureEcho, "FixtureEcho"),
                      TANWICK_PLUGIN_CLASS(FixtureOther, "FixtureOther"))
#elif FIXTURE_KIND == FIXTURE_BUILT_IN_NAME
TANWICK_PLUGIN_MODULE(TANWICK_PLUGIN_CLASS(FixtureOther, "FixtureOther"), TANWICK_PLUGIN_CLASS(FixtureEcho, "BuiltIn"))
#elif FIXTURE_KIND == FIXTURE_NO_ENTRY
extern "C" __attribute__((visibility("default"))) int tanwick_plugin_modules(void) { return 1; }
#else
extern "C" __attribute__((visibility("default"))) const TanwickPluginModule* tanwick_plugin_module(void) {
#if FIXTURE_KIND == FIXTURE_OLD_KIT
  static const TanwickPluginClass classes[] = {TANWICK_PLUGIN_CLASS(FixtureOther, "FixtureOld")};
  static const TanwickPluginModule module{TANWICK_PLUGIN_KIT_VERSION + 1, classes, 1};
#elif FIXTURE_KIND == FIXTURE_NULL_MODULE
  return nullptr;
#elif FIXTURE_KIND == FIXTURE_EMPTY_LIST
  static const TanwickPluginModule module{TANWICK_PLUGIN_KIT_VERSION, nullptr, 0};
#elif FIXTURE_KIND == FIXTURE_DUPLICATE
  static const TanwickPluginClass classes[] = {TANWICK_PLUGIN_CLASS(FixtureOther, "FixtureTwice"),
                                               TANWICK_PLUGIN_CLASS(FixtureEcho, "FixtureTwice")};
  static const TanwickPluginModule module{TANWICK_PLUGIN_KIT_VERSION, classes, 2};
#elif FIXTURE_KIND == FIXTURE_NULL_FACTORY
  static const TanwickPluginClass classes[] = {TANWICK_PLUGIN_CLASS(FixtureOther, "FixtureMade"),
                                               TanwickPluginClass{"FixtureUnmade", nullptr}};
  static const TanwickPluginModule module{TANWICK_PLUGIN_KIT_VERSION, classes, 2};
#elif FIXTURE_KIND == FIXTURE_NAMELESS
  static const TanwickPluginClass classes[] = {TanwickPluginClass{"", &tanwickCreatePlugin<FixtureOther>}};
  static const TanwickPluginModule module{TANWICK_PLUGIN_KIT_VERSION, classes, 1};
#endif
#if FIXTURE_KIND != FIXTURE_NULL_MODULE
  return &module;
#endif
}
#endif

#pragma once
// The plug-in kit: what a plug-in module built outside the runtime includes. A module is
// a shared library that derives its classes from TWKPlugin, answers through the command
// delegate and lists its classes in one C entry point, which the runtime finds by name:
//
//   TANWICK_PLUGIN_MODULE(TANWICK_PLUGIN_CLASS(SecretsStore, "SecretsStore"))
//
// The headers below are the kit's versioned surface. The plug-in's objects and the
// runtime's share one C++ ABI (class layouts, virtual tables, the standard library), so a
// module loads only into the runtime whose kit version it was compiled against.
#include "host/command_delegate.hpp"
#include "host/invoked_url_command.hpp"
#include "host/plugin.hpp"
#include "host/plugin_result.hpp"
#include "platform/foundation/bundle.hpp"
#include "platform/foundation/json.hpp"
#include "platform/foundation/log.hpp"
#include "platform/foundation/run_loop.hpp"

#include <cstddef>
#include <cstdint>

// Raised whenever a header of the kit changes what a compiled module relies on.
#define TANWICK_PLUGIN_KIT_VERSION 2

extern "C" {

struct TanwickPluginClass {
  // The name config.xml's <feature> names in its ios-package parameter.
  const char* className;
  // A new instance, owned by the caller.
  TWKPlugin* (*create)();
};

struct TanwickPluginModule {
  std::uint32_t kitVersion;
  const TanwickPluginClass* classes;
  std::size_t classCount;
};

// The entry point every module exports; it must return the same table on every call.
const TanwickPluginModule* tanwick_plugin_module(void);
}

constexpr const char* kTanwickPluginModuleEntryPoint = "tanwick_plugin_module";
using TanwickPluginModuleEntry = const TanwickPluginModule* (*)();

template <class P>
TWKPlugin* tanwickCreatePlugin() {
  return new P();
}

#define TANWICK_PLUGIN_CLASS(Type, name) \
  TanwickPluginClass { name, &tanwickCreatePlugin<Type> }

#define TANWICK_PLUGIN_MODULE(...)                                                                           \
  extern "C" __attribute__((visibility("default"))) const TanwickPluginModule* tanwick_plugin_module(void) { \
    static const TanwickPluginClass classes[] = {__VA_ARGS__};                                               \
    static const TanwickPluginModule module{TANWICK_PLUGIN_KIT_VERSION, classes,                             \
                                            sizeof(classes) / sizeof(classes[0])};                           \
    return &module;                                                                                          \
  }

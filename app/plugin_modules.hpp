#pragma once
// Plug-in classes from outside the runtime: shared modules (kit/tanwick_plugin.hpp) in
// the application bundle's "plugins" folder and in the system's plug-in folder, where
// packages install them. Taken once at start-up, after the runtime's own classes are in
// the class table and before config.xml's start-up plug-ins are created, so that a
// <feature> names an outside class exactly as it names a built-in one.
//
// Modules come only from those two folders: never from the application's data, which the
// page can write, nor from the current folder. Every module that is refused (not a module,
// another kit version, an entry point that lists nonsense, a class the table already
// has) gets one log line naming the file and the reason; its classes then stay missing.
#include "host/plugin_class_table.hpp"

#include <string>
#include <vector>

namespace twk {
class Bundle;
class Container;
}  // namespace twk

// Takes the classes of every "*.so" module directly in `folder`, in name order. With
// `bundleRoot` set, the folder must lie inside it once links are resolved; a folder in
// one of `pageWritable` is refused. A missing folder is not an error.
void loadPluginModulesFrom(const std::string& folder, const std::string& bundleRoot,
                           const std::vector<std::string>& pageWritable, TWKPluginClassTable& table);

// The system's plug-in folder (the program's installed layout finds it); none by default.
void setSystemPluginModulesFolder(std::string folder);

// The bundle's "plugins" folder, then the system's.
void loadApplicationPluginModules(const twk::Bundle& bundle, const twk::Container& container,
                                  TWKPluginClassTable& table);

#pragma once
// `tanwick create-plugin DIR`: a new plug-in in DIR (a folder that does not exist yet, or
// an empty one), named after DIR ("hello-world" makes the class HelloWorld and the module
// hello_world.so). It builds with nothing but the installed runtime:
// `cmake -S DIR -B BUILD && cmake --build BUILD` makes the module, its unit test on the
// kit's test host (ctest --test-dir BUILD) and BUILD/example, a bundle that uses it.
#include <string>
#include <vector>

constexpr const char* kTanwickCreatePluginUsage = "usage: tanwick create-plugin DIR";

struct PluginTemplateFile {
  const char* path;
  const char* text;
};
// The template's files, their names and texts holding @NAME@, @MODULE@ and @LOWER_NAME@.
const std::vector<PluginTemplateFile>& pluginTemplateFiles();

// The arguments after "create-plugin"; the exit status.
int tanwickCreatePlugin(const std::vector<std::string>& arguments);

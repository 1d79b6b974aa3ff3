#include "app/plugin_modules.hpp"

#include "kit/tanwick_plugin.hpp"
#include "platform/foundation/bundle.hpp"
#include "platform/foundation/container.hpp"
#include "platform/foundation/log.hpp"
#include "platform/foundation/shared_module.hpp"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>

namespace fs = std::filesystem;

namespace {

std::string& systemPluginModulesFolder() {
  static std::string folder;
  return folder;
}

bool isWithin(const fs::path& path, const fs::path& folder) {
  const fs::path inside = path.lexically_relative(folder);
  return !inside.empty() && *inside.begin() != "..";
}

fs::path resolved(const std::string& path) {
  std::error_code error;
  fs::path result = fs::weakly_canonical(fs::absolute(path, error), error);
  return error ? fs::absolute(path).lexically_normal() : result;
}

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const auto& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

// Why the module's table cannot be taken, or nothing when every class can.
std::string refusal(const TanwickPluginModule* module, const TWKPluginClassTable& table) {
  if (!module) return "its entry point returned no module";
  if (module->kitVersion != TANWICK_PLUGIN_KIT_VERSION)
    return "it was built for plug-in kit version " + std::to_string(module->kitVersion) +
           ", this runtime offers version " + std::to_string(TANWICK_PLUGIN_KIT_VERSION);
  if (!module->classes || module->classCount == 0) return "it lists no classes";
  std::set<std::string> seen;
  for (std::size_t i = 0; i < module->classCount; ++i) {
    const TanwickPluginClass& entry = module->classes[i];
    if (!entry.className || !*entry.className) return "its class number " + std::to_string(i + 1) + " has no name";
    const std::string name = entry.className;
    if (!entry.create) return "its class " + name + " has no factory";
    if (!seen.insert(name).second) return "it lists the class " + name + " twice";
    if (table.contains(name)) return "its class " + name + " clashes with a class the runtime already has";
  }
  return {};
}

void refuse(const fs::path& file, const std::string& reason) {
  twk::log("The plug-in module %@ was not loaded: %@.", file.string(), reason);
}

void loadModule(const fs::path& file, const fs::path& folder, TWKPluginClassTable& table) {
  if (!isWithin(resolved(file.string()), folder)) return refuse(file, "it is a link out of its plug-in folder");
  auto opened = twk::SharedModule::open(file.string());
  if (!opened) return refuse(file, opened.error());
  auto module = std::move(opened).releaseValue();
  auto entry = reinterpret_cast<TanwickPluginModuleEntry>(module->symbol(kTanwickPluginModuleEntryPoint));
  if (!entry) return refuse(file, std::string("it has no entry point ") + kTanwickPluginModuleEntryPoint);
  const TanwickPluginModule* description = entry();
  if (auto reason = refusal(description, table); !reason.empty()) return refuse(file, reason);

  // The classes' code lives in the module: it stays for the rest of the process.
  module->keepLoaded();
  std::vector<std::string> names;
  for (std::size_t i = 0; i < description->classCount; ++i) {
    const TanwickPluginClass& entry = description->classes[i];
    auto* create = entry.create;
    table.add(entry.className, [create] { return std::shared_ptr<TWKPlugin>(create()); });
    names.emplace_back(entry.className);
  }
  twk::log("The plug-in module %@ offers %@.", file.string(), joined(names));
}

}  // namespace

void loadPluginModulesFrom(const std::string& folder, const std::string& bundleRoot,
                           const std::vector<std::string>& pageWritable, TWKPluginClassTable& table) {
  std::error_code error;
  if (folder.empty() || !fs::is_directory(folder, error)) return;
  const fs::path real = resolved(folder);
  if (!bundleRoot.empty() && !isWithin(real, resolved(bundleRoot))) {
    twk::log("The plug-in folder %@ is not inside the application bundle; no modules are loaded from it.", folder);
    return;
  }
  for (const auto& writable : pageWritable) {
    const fs::path data = resolved(writable);
    if (real == data || isWithin(real, data)) {
      twk::log(
          "The plug-in folder %@ is in the application's data, which the page can write; no modules are "
          "loaded from it.",
          folder);
      return;
    }
  }
  std::vector<fs::path> files;
  for (const auto& item : fs::directory_iterator(real, error))
    if (item.path().extension() == ".so" && !item.is_directory(error)) files.push_back(item.path());
  std::sort(files.begin(), files.end());
  for (const auto& file : files) loadModule(file, real, table);
}

void setSystemPluginModulesFolder(std::string folder) { systemPluginModulesFolder() = std::move(folder); }

void loadApplicationPluginModules(const twk::Bundle& bundle, const twk::Container& container,
                                  TWKPluginClassTable& table) {
  const std::vector<std::string> pageWritable{container.homeDirectory()};
  loadPluginModulesFrom((fs::path(bundle.bundlePath()) / "plugins").string(), bundle.bundlePath(), pageWritable, table);
  loadPluginModulesFrom(systemPluginModulesFolder(), "", pageWritable, table);
}

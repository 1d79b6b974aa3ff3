#pragma once
// The host view controller: owns the settings, the plug-in registry, the web view
// engine and the two halves of the bridge (command queue and command delegate).
#include "host/web_view_engine_protocol.hpp"
#include "platform/foundation/json.hpp"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class TWKCommandDelegateImpl;
class TWKCommandQueue;
class TWKPlugin;

class TWKViewController : public std::enable_shared_from_this<TWKViewController> {
 public:
  // A controller of class `Controller` with its command queue and command delegate.
  // The bridge keeps weak links back to the controller, so it can only be built once
  // the controller is owned by a shared pointer: construct controllers through here.
  template <typename Controller = TWKViewController, typename... Args>
  static std::shared_ptr<Controller> create(Args&&... args) {
    auto controller = std::make_shared<Controller>(std::forward<Args>(args)...);
    controller->createBridge();
    return controller;
  }

  TWKViewController() = default;
  // Disposes the command queue and every plug-in.
  virtual ~TWKViewController();
  TWKViewController(const TWKViewController&) = delete;
  TWKViewController& operator=(const TWKViewController&) = delete;

  // The settings dictionary: lower-cased preference names to values.
  const Json& settings() const { return settings_; }
  void setSettings(Json settings) { settings_ = std::move(settings); }
  const std::string& wwwFolderName() const { return wwwFolderName_; }
  void setWwwFolderName(std::string name) { wwwFolderName_ = std::move(name); }
  const std::string& startPage() const { return startPage_; }
  void setStartPage(std::string page) { startPage_ = std::move(page); }

  // The application bundle: the directory holding the web folder and resources, and
  // the executable name its information property list gives ("CFBundleExecutable").
  const std::string& bundleDirectory() const { return bundleDirectory_; }
  void setBundleDirectory(std::string directory) { bundleDirectory_ = std::move(directory); }
  const std::string& bundleExecutable() const { return bundleExecutable_; }
  void setBundleExecutable(std::string executable) { bundleExecutable_ = std::move(executable); }
  // The path of the bundle resource `name` (with `type` as its extension when not
  // empty) inside the bundle folder `directory`, when such a file or folder exists.
  std::optional<std::string> pathForBundleResource(const std::string& name, const std::string& type,
                                                   const std::string& directory) const;

  const std::shared_ptr<TWKCommandQueue>& commandQueue() const { return commandQueue_; }
  const std::shared_ptr<TWKCommandDelegateImpl>& commandDelegate() const { return commandDelegate_; }
  const std::shared_ptr<TWKWebViewEngineProtocol>& webViewEngine() const { return webViewEngine_; }
  void setWebViewEngine(std::shared_ptr<TWKWebViewEngineProtocol> engine) { webViewEngine_ = std::move(engine); }

  // The plug-in registry. Main thread only.

  // Lower-cased service name to class name.
  const std::map<std::string, std::string>& pluginsMap() const { return pluginsMap_; }
  void setPluginsMap(std::map<std::string, std::string> map) { pluginsMap_ = std::move(map); }
  // Class name to the one instance of that class.
  const std::map<std::string, std::shared_ptr<TWKPlugin>>& pluginObjects() const { return pluginObjects_; }
  // Lower-cased service names whose plug-ins are created at start-up, in order.
  const std::vector<std::string>& startupPluginNames() const { return startupPluginNames_; }
  void setStartupPluginNames(std::vector<std::string> names) { startupPluginNames_ = std::move(names); }

  // The plug-in of a service (any letter case), created and registered on first use;
  // null when the service is not mapped or its class cannot be created.
  std::shared_ptr<TWKPlugin> getCommandInstance(const std::string& pluginName);
  void registerPluginWithClassName(const std::shared_ptr<TWKPlugin>& plugin, const std::string& className);
  // Registers under the plug-in's own class name and maps the service to that class.
  void registerPluginWithPluginName(const std::shared_ptr<TWKPlugin>& plugin, const std::string& pluginName);
  // Creates the start-up plug-ins in order, timing each and all of them.
  void createStartupPlugins();
  // Sends dispose to every plug-in and empties the registry.
  void disposePlugins();

 protected:
  // The classes of the bridge halves; an application's controller may return its own
  // subclasses. Called once, by create().
  virtual std::shared_ptr<TWKCommandQueue> makeCommandQueue();
  virtual std::shared_ptr<TWKCommandDelegateImpl> makeCommandDelegate();

 private:
  void createBridge();
  // Registry: links a plug-in to this host, stores it and initialises it.
  void attachPlugin(const std::shared_ptr<TWKPlugin>& plugin, const std::string& className);
  std::shared_ptr<TWKPlugin> createPlugin(const std::string& className);

  Json settings_ = Json::object();
  std::string wwwFolderName_;
  std::string startPage_;
  std::string bundleDirectory_;
  std::string bundleExecutable_;

  std::shared_ptr<TWKCommandQueue> commandQueue_;
  std::shared_ptr<TWKCommandDelegateImpl> commandDelegate_;
  std::shared_ptr<TWKWebViewEngineProtocol> webViewEngine_;

  std::map<std::string, std::string> pluginsMap_;
  std::map<std::string, std::shared_ptr<TWKPlugin>> pluginObjects_;
  std::vector<std::string> startupPluginNames_;
};

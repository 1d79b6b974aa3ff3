#pragma once
// The host view controller: owns the settings, the plug-in registry, the web view
// engine and the two halves of the bridge (command queue and command delegate); reads
// config.xml, starts the page, and carries the application's life cycle to the page
// and the plug-ins.
//
// Its parts live in files of their own: construction and teardown here, the
// configuration (view_controller_settings.cpp), the start-up sequence
// (view_controller_startup.cpp), the application events and the launch view
// (view_controller_lifecycle.cpp), the view events and orientations
// (view_controller_appearance.cpp), the registry (plugin_registry.cpp).
#include "host/web_view_engine_protocol.hpp"
#include "platform/foundation/json.hpp"
#include "platform/foundation/notification_center.hpp"
#include "platform/foundation/passkey.hpp"
#include "platform/foundation/xml_parser.hpp"
#include "platform/ui/view_controller.hpp"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class TWKCommandDelegateImpl;
class TWKCommandQueue;
class TWKPlugin;

class TWKViewController : public twk::ViewController {
 public:
  // A controller of class `Controller`, constructed: its command queue and command
  // delegate, its observers of the application's notifications, its orientations and
  // its start-up lines. The bridge keeps weak links back to the controller, so this
  // can only run once the controller is owned by a shared pointer: construct
  // controllers through here.
  template <typename Controller = TWKViewController, typename... Args>
  static std::shared_ptr<Controller> create(Args&&... args) {
    auto controller = std::make_shared<Controller>(CreationKey(), std::forward<Args>(args)...);
    controller->construct();
    return controller;
  }

  // Only create() makes one, so a controller cannot be constructed any other way;
  // subclasses take it on (`using TWKViewController::TWKViewController;`).
  using CreationKey = twk::Passkey<TWKViewController>;
  explicit TWKViewController(CreationKey) {}
  // Teardown: ends the observations, disposes the command queue and every plug-in,
  // blanks the page and takes the web view out of the view tree.
  ~TWKViewController() override;

  // The controller as itself (the platform base shares the controller as its own type).
  std::shared_ptr<TWKViewController> shared_from_this() {
    return std::static_pointer_cast<TWKViewController>(twk::ViewController::shared_from_this());
  }
  std::weak_ptr<TWKViewController> weak_from_this() {
    return std::static_pointer_cast<TWKViewController>(twk::ViewController::weak_from_this().lock());
  }

  // True once construction has run.
  bool initialized() const { return initialized_; }

  // The settings dictionary: lower-cased preference names to values.
  const Json& settings() const { return settings_; }
  Json& settings() { return settings_; }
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
  // After the command queue and the command delegate, which the engine reaches through this
  // controller.
  void setWebViewEngine(std::shared_ptr<TWKWebViewEngineProtocol> engine);
  // The engine's web view, or null without an engine.
  std::shared_ptr<twk::View> webView() const;

  // The configuration file: a name in the bundle or an absolute path; absent means "config.xml".
  const std::optional<std::string>& configFile() const { return configFile_; }
  void setConfigFile(std::optional<std::string> file) { configFile_ = std::move(file); }
  // The application URL scheme the engine serves the web folder under; absent for file URLs.
  const std::optional<std::string>& appScheme() const { return appScheme_; }
  void setAppScheme(std::optional<std::string> scheme) { appScheme_ = std::move(scheme); }
  // The view over the web view until the page has loaded.
  const std::shared_ptr<twk::View>& launchView() const { return launchView_; }
  // The platform parser last run over config.xml, until the next run.
  twk::XMLParser* configParser() const { return configParser_.get(); }

  // Configuration (view_controller_settings.cpp).

  // The configuration file's path, or absent when there is no such file.
  std::optional<std::string> configFilePath() const;
  // Runs an XML-parser delegate over the configuration file. Logs "Failed to initialize
  // XML parser." when there is no file to parse.
  void parseSettingsWithParser(twk::XMLParserDelegate& delegate);
  // Reads config.xml into the settings, the service map and the start-up list; the
  // web folder and start page take their defaults unless set before.
  void loadSettings();

  // Start-up (view_controller_startup.cpp).

  // The start-up sequence: settings, launch view, engine and web view, start-up
  // plug-ins, the first load, the background colour.
  void viewDidLoad() override;
  // Chooses the engine by preference, creates it through the class table, registers it
  // and returns its web view.
  std::shared_ptr<twk::View> newTanwickViewWithFrame(twk::Rect frame);
  void createLaunchView();
  void createGapView();
  // The start page's URL, or absent when it cannot be found.
  std::optional<twk::Url> appUrl();
  // The "ErrorUrl" page's URL, or absent.
  std::optional<twk::Url> errorURL();
  // Skips the platform's purge while a plug-in has a pending operation.
  void didReceiveMemoryWarning() override;

  // Application events and the launch view (view_controller_lifecycle.cpp).

  void onAppWillTerminate();
  void onAppWillResignActive();
  void onAppDidEnterBackground();
  void onAppWillEnterForeground();
  void onAppDidBecomeActive();
  void onWebViewPageDidLoad();
  // Fades the launch view in (true) or out (false).
  void showLaunchScreen(bool visible);
  // Loads the start page again when the web view shows nothing; true when it did.
  bool checkAndReinitViewUrl();
  // Absent, empty or "about:blank".
  static bool isUrlEmpty(const std::optional<twk::Url>& url);
  // The first URL scheme the application declares, or absent.
  std::optional<std::string> appURLScheme() const;

  // View events and orientations (view_controller_appearance.cpp).

  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void viewWillLayoutSubviews() override;
  void viewDidLayoutSubviews() override;
  void viewWillTransitionToSize(twk::Size size, const twk::TransitionCoordinator& coordinator) override;
  const std::vector<int>& supportedOrientations() const { return supportedOrientations_; }
  void setSupportedOrientations(std::vector<int> orientations) { supportedOrientations_ = std::move(orientations); }
  bool supportsOrientation(int orientation) const;
  twk::InterfaceOrientationMask supportedInterfaceOrientations() const override;
  bool shouldAutorotate() const override { return true; }

  // The status bar as the status bar plug-in wants it (absent until it says), answered to
  // the platform when the bar's appearance is the controller's to decide.
  std::optional<bool> sb_hideStatusBar() const { return sb_hideStatusBar_; }
  void setSb_hideStatusBar(std::optional<bool> hide) { sb_hideStatusBar_ = hide; }
  std::optional<int> sb_statusBarStyle() const { return sb_statusBarStyle_; }
  void setSb_statusBarStyle(std::optional<int> style) { sb_statusBarStyle_ = style; }
  bool prefersStatusBarHidden() const override { return sb_hideStatusBar_.value_or(false); }
  twk::StatusBarStyle preferredStatusBarStyle() const override {
    return static_cast<twk::StatusBarStyle>(sb_statusBarStyle_.value_or(0));
  }

  // The plug-in registry. Main thread only.

  // Lower-cased service name to class name.
  const std::map<std::string, std::string>& pluginsMap() const { return pluginsMap_; }
  std::map<std::string, std::string>& pluginsMap() { return pluginsMap_; }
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
  // Runs once, from create().
  void construct();
  void createBridge();
  void observeApplication();
  // Registry: links a plug-in to this host, stores it and initialises it.
  void attachPlugin(const std::shared_ptr<TWKPlugin>& plugin, const std::string& className);
  std::shared_ptr<TWKPlugin> createPlugin(const std::string& className);

  bool initialized_ = false;
  Json settings_ = Json::object();
  std::optional<std::string> configFile_;
  std::optional<std::string> appScheme_;
  std::unique_ptr<twk::XMLParser> configParser_;
  std::shared_ptr<twk::View> launchView_;
  std::vector<int> supportedOrientations_{1};
  std::vector<twk::Observation> observations_;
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
  std::optional<bool> sb_hideStatusBar_;
  std::optional<int> sb_statusBarStyle_;
};

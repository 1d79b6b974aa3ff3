#pragma once
// For tests of the host and the program: an application bundle in a temporary folder
// made the main bundle, a data container beside it, a fresh headless run loop and UI
// backend, and a recording engine registered as the default engine class
// "TWKWebViewEngine". Everything is put back when the fixture ends.
#include "host/plugin.hpp"
#include "host/plugin_class_table.hpp"
#include "host/testing/recording_engine.hpp"
#include "host/view_controller.hpp"
#include "platform/foundation/bundle.hpp"
#include "platform/foundation/bundle_testing.hpp"
#include "platform/foundation/container.hpp"
#include "platform/headless/headless_run_loop.hpp"
#include "platform/headless/headless_ui_backend.hpp"
#include "platform/ui/application.hpp"

#include <memory>
#include <string>

// A recording engine the class table can create: a plug-in that is also an engine.
class TWKTestEngine : public TWKPlugin, public TWKRecordingEngine {
 public:
  explicit TWKTestEngine(std::string className = "TWKWebViewEngine") : TWKPlugin(std::move(className)) {}
};

class TWKTestApplication {
 public:
  // `infoBody` goes into Info.plist's dictionary; `config` becomes config.xml unless empty.
  explicit TWKTestApplication(const std::string& infoBody = "", const std::string& config = "") {
    dir.write("App/Info.plist", twk::infoPlistWith("<key>CFBundleIdentifier</key><string>org.example.test</string>\n"
                                                   "<key>CFBundleExecutable</key><string>TestApp</string>\n" +
                                                   infoBody));
    if (!config.empty()) dir.write("App/config.xml", config);
    dir.write("App/www/index.html", "<html></html>");
    twk::Bundle::setMainBundle(twk::Bundle::bundleWithPath(dir.pathOf("App")));
    twk::Container::setCurrent(twk::Container::openAt(dir.pathOf("data")));
    TWKPluginClassTable::shared().add<TWKTestEngine>("TWKWebViewEngine");
  }
  ~TWKTestApplication() {
    TWKPluginClassTable::shared().remove("TWKWebViewEngine");
    twk::Application::setShared(nullptr);
    twk::Container::setCurrent(nullptr);
    twk::Bundle::setMainBundle(nullptr);
  }
  TWKTestApplication(const TWKTestApplication&) = delete;
  TWKTestApplication& operator=(const TWKTestApplication&) = delete;

  std::string bundlePath() const { return dir.pathOf("App"); }
  std::string wwwPath(const std::string& file) const { return dir.pathOf("App/www/" + file); }
  std::string fileURL(const std::string& file) const { return "file://" + wwwPath(file); }

  // The recording engine of a host, or null when it has another engine or none.
  static std::shared_ptr<TWKTestEngine> engineOf(const TWKViewController& host) {
    return std::dynamic_pointer_cast<TWKTestEngine>(host.webViewEngine());
  }

  twk::TemporaryDirectory dir;
  std::shared_ptr<twk::HeadlessRunLoop> loop = twk::HeadlessRunLoop::install();
  std::shared_ptr<twk::HeadlessUIBackend> backend = twk::HeadlessUIBackend::install();
};

// A config.xml around the given elements.
inline std::string configWith(const std::string& body) {
  return "<?xml version='1.0' encoding='utf-8'?>\n<widget id='org.example.test' version='1.0.0' "
         "xmlns='http://www.w3.org/ns/widgets'>\n" +
         body + "\n</widget>\n";
}

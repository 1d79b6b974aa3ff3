#pragma once
// A headless host for a plug-in's unit tests: it runs commands as the page sends them,
// turns the run loop on a virtual clock until nothing is left to do, and records the
// answers and scripts that would reach the page.
//
//   TanwickPluginTestHost host;
//   host.addPlugin<Hello>("Hello");
//   host.send("cb1", "Hello", "greet", Json::array({"Ada"}));
//   host.answers()[0].message == Json::array({"Hello, Ada"})
//
// Link Tanwick::plugin_testing (pkg-config tanwick-plugin-testing): it holds the runtime's
// host code, which a module itself never links.
#include "kit/tanwick_plugin.hpp"

#include <memory>
#include <string>
#include <vector>

class TanwickPluginTestHost {
 public:
  struct Answer {
    std::string callbackId;
    int status = 0;
    Json message;
    bool keepCallback = false;
  };

  TanwickPluginTestHost();
  ~TanwickPluginTestHost();
  TanwickPluginTestHost(const TanwickPluginTestHost&) = delete;
  TanwickPluginTestHost& operator=(const TanwickPluginTestHost&) = delete;

  // A plug-in of class P, initialised and registered for `serviceName` as config.xml's
  // feature would have it.
  template <typename P>
  std::shared_ptr<P> addPlugin(const std::string& serviceName) {
    auto plugin = std::make_shared<P>();
    add(plugin, serviceName);
    return plugin;
  }
  void add(const std::shared_ptr<TWKPlugin>& plugin, const std::string& serviceName);

  // Runs the command and then the run loop until it is idle (background work included);
  // false when no action of that name was called.
  bool send(const std::string& callbackId, const std::string& service, const std::string& action,
            Json arguments = Json::array());
  // Moves the virtual clock on, running what falls due.
  void advance(double seconds);

  // The answers the page got so far, in order.
  std::vector<Answer> answers() const;
  // Every script evaluated in the page so far (answers are scripts too).
  std::vector<std::string> scripts() const;

 private:
  void settle();
  struct State;
  std::unique_ptr<State> state_;
};

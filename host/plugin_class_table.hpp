#pragma once
// Finding a plug-in class by name: a table from class name to factory, filled at
// start-up by the program (app/) and by tests.
#include <functional>
#include <map>
#include <memory>
#include <string>

class TWKPlugin;

class TWKPluginClassTable {
 public:
  using Factory = std::function<std::shared_ptr<TWKPlugin>()>;

  static TWKPluginClassTable& shared();

  void add(const std::string& className, Factory factory);
  template <typename P>
  void add(const std::string& className) {
    add(className, [] { return std::make_shared<P>(); });
  }
  void remove(const std::string& className);
  bool contains(const std::string& className) const;
  // A new, not yet initialised instance, or null for an unknown class.
  std::shared_ptr<TWKPlugin> create(const std::string& className) const;

 private:
  std::map<std::string, Factory> factories_;
};

#pragma once
// The page actions of a plug-in class: a table from action name to member function.
//
//   const TWKActionTable& actions() const override {
//     static const auto table = TWKActionTable::of<TWKLogger>({{"logLevel", &TWKLogger::logLevel}});
//     return table;
//   }
#include <algorithm>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

class TWKPlugin;
class TWKInvokedUrlCommand;

class TWKActionTable {
 public:
  using Action = std::function<void(TWKPlugin&, const TWKInvokedUrlCommand&)>;

  TWKActionTable() = default;

  template <typename P>
  static TWKActionTable of(
      std::initializer_list<std::pair<const char*, void (P::*)(const TWKInvokedUrlCommand&)>> entries) {
    TWKActionTable table;
    for (const auto& entry : entries) {
      auto member = entry.second;
      table.actions_.emplace(entry.first, [member](TWKPlugin& plugin, const TWKInvokedUrlCommand& command) {
        (static_cast<P&>(plugin).*member)(command);
      });
    }
    return table;
  }

  // A table with this one's actions and `more` (whose entries win).
  TWKActionTable with(const TWKActionTable& more) const {
    TWKActionTable table = *this;
    for (const auto& [name, action] : more.actions_) table.actions_[name] = action;
    return table;
  }

  // The action names in alphabetical order, for a page that asks what it may call.
  std::vector<std::string> names() const {
    std::vector<std::string> names;
    names.reserve(actions_.size());
    for (const auto& entry : actions_) names.push_back(entry.first);
    std::sort(names.begin(), names.end());
    return names;
  }

  const Action* find(std::string_view name) const {
    auto it = actions_.find(name);
    return it == actions_.end() ? nullptr : &it->second;
  }

 private:
  // Looks names up without copying them into a string first.
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
  };
  std::unordered_map<std::string, Action, NameHash, std::equal_to<>> actions_;
};

#pragma once
// What a web view adds to its pages: user scripts, the script message handlers that
// receive what pages post, and the loads it refuses its frames.
#include "platform/web/script_message.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace twk {

enum class UserScriptInjectionTime { AtDocumentStart, AtDocumentEnd };

struct UserScript {
  std::string source;
  UserScriptInjectionTime injectionTime = UserScriptInjectionTime::AtDocumentStart;
  bool forMainFrameOnly = true;
};

// Loads a web view refuses: those of URLs of `scheme` asked for by a frame whose own
// document URL starts with none of `allowedFrameURLPrefixes` (whatever page the frame sits
// in). Navigations included: a refused frame cannot show such a URL as its document either.
struct ResourceLoadRestriction {
  std::string scheme;
  std::vector<std::string> allowedFrameURLPrefixes;

  bool operator==(const ResourceLoadRestriction&) const = default;
};

class UserContentController {
 public:
  using ChangeObserver = std::function<void()>;
  using ObserverId = std::uint64_t;

  // The controller keeps the handler; a handler that must not keep its receiver
  // alive holds it weakly. False, and nothing changes, when the name is taken.
  bool addScriptMessageHandler(std::shared_ptr<ScriptMessageHandler> handler, const std::string& name);
  void removeScriptMessageHandlerForName(const std::string& name);
  std::vector<std::string> scriptMessageHandlerNames() const;

  // Scripts reach documents loaded after they are added.
  void addUserScript(UserScript script);
  void removeAllUserScripts();
  const std::vector<UserScript>& userScripts() const { return userScripts_; }

  // Restrictions hold for loads that start after they are added.
  void addResourceLoadRestriction(ResourceLoadRestriction restriction);
  const std::vector<ResourceLoadRestriction>& resourceLoadRestrictions() const { return restrictions_; }

  // For backends: hands a message to the handler registered under its name; messages
  // for names without a handler are dropped.
  void deliver(const ScriptMessage& message);

  // For backends whose web views must follow changes made after they were created.
  ObserverId addChangeObserver(ChangeObserver observer);
  void removeChangeObserver(ObserverId id);

 private:
  void changed();

  std::map<std::string, std::shared_ptr<ScriptMessageHandler>> handlers_;
  std::vector<UserScript> userScripts_;
  std::vector<ResourceLoadRestriction> restrictions_;
  std::map<ObserverId, ChangeObserver> observers_;
  ObserverId nextObserver_ = 1;
};

}  // namespace twk

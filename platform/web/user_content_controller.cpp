#include "platform/web/user_content_controller.hpp"

namespace twk {

bool UserContentController::addScriptMessageHandler(std::shared_ptr<ScriptMessageHandler> handler,
                                                    const std::string& name) {
  // emplace would keep the first handler too, but returning here also spares observers a notice
  // for a change that did not happen.
  if (!handler || handlers_.contains(name)) return false;
  handlers_.emplace(name, std::move(handler));
  changed();
  return true;
}

void UserContentController::removeScriptMessageHandlerForName(const std::string& name) {
  if (handlers_.erase(name) > 0) changed();
}

std::vector<std::string> UserContentController::scriptMessageHandlerNames() const {
  std::vector<std::string> names;
  for (const auto& [name, handler] : handlers_) names.push_back(name);
  return names;
}

void UserContentController::addUserScript(UserScript script) {
  userScripts_.push_back(std::move(script));
  changed();
}

void UserContentController::removeAllUserScripts() {
  userScripts_.clear();
  // Observers are told even when there were no scripts to clear.
  changed();
}

void UserContentController::addResourceLoadRestriction(ResourceLoadRestriction restriction) {
  restrictions_.push_back(std::move(restriction));
  changed();
}

void UserContentController::deliver(const ScriptMessage& message) {
  auto it = handlers_.find(message.name);
  if (it == handlers_.end()) return;
  // A handler may remove itself while it runs.
  auto handler = it->second;
  handler->didReceiveScriptMessage(*this, message);
}

UserContentController::ObserverId UserContentController::addChangeObserver(ChangeObserver observer) {
  // Ids count up from 1 and are not reused, so an old id cannot remove a later observer.
  const ObserverId id = nextObserver_++;
  observers_.emplace(id, std::move(observer));
  return id;
}

void UserContentController::removeChangeObserver(ObserverId id) { observers_.erase(id); }

void UserContentController::changed() {
  // Observers may remove themselves.
  auto observers = observers_;
  // An observer removed by an earlier one in this round is still called, as the loop runs over the
  // copy.
  for (const auto& [id, observer] : observers) observer();
}

}  // namespace twk

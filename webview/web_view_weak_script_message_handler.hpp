#pragma once
// What the web view's content controller holds for the "tanwick" channel: it passes
// every message on to the real receiver (the engine) without keeping it alive, so the
// web view, which the engine owns, never owns the engine.
#include "platform/web/script_message.hpp"

#include <memory>

class TWKWebViewWeakScriptMessageHandler : public twk::ScriptMessageHandler {
 public:
  // initWithScriptMessageHandler:
  explicit TWKWebViewWeakScriptMessageHandler(std::weak_ptr<twk::ScriptMessageHandler> scriptMessageHandler)
      : scriptMessageHandler_(std::move(scriptMessageHandler)) {}

  std::shared_ptr<twk::ScriptMessageHandler> scriptMessageHandler() const { return scriptMessageHandler_.lock(); }

  void didReceiveScriptMessage(twk::UserContentController& controller, const twk::ScriptMessage& message) override {
    if (auto handler = scriptMessageHandler_.lock()) handler->didReceiveScriptMessage(controller, message);
  }

 private:
  std::weak_ptr<twk::ScriptMessageHandler> scriptMessageHandler_;
};

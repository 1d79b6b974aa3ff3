#pragma once
// @NAME@: greets whom the page names, and rings every page listener with a text.
#include "kit/tanwick_plugin.hpp"

#include <optional>
#include <string>

class @NAME@ : public TWKPlugin {
 public:
  @NAME@() : TWKPlugin("@NAME@") {
  }

  const TWKActionTable& actions() const override;

  // Arguments: 0 a name. Answers "Hello, <name>".
  void greet(const TWKInvokedUrlCommand& command);
  // Keeps the callback: every ring reaches it as an event {"type":"ring","text":...}.
  void listen(const TWKInvokedUrlCommand& command);
  // Arguments: 0 a text. Raises the ring event, then answers.
  void ring(const TWKInvokedUrlCommand& command);

 private:
  std::optional<std::string> listener_;
};

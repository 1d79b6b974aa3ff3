#pragma once
// A plug-in of the end-to-end tests only: it answers the page in every way a plug-in
// can, so that a page can check what arrives through the real channel.
#include "host/plugin.hpp"

class E2EEcho : public TWKPlugin {
 public:
  E2EEcho() : TWKPlugin("E2EEcho") {}

  const TWKActionTable& actions() const override;

  // OK with argument 0 as the message (byte buffers come back as byte buffers).
  void echo(const TWKInvokedUrlCommand& command);
  // Argument 0 the status, argument 1 the message.
  void fail(const TWKInvokedUrlCommand& command);
  // Argument 0 the count: that many OK answers 1, 2, ... that keep the callback, sent
  // from the background queue, then OK "end" that does not keep it.
  void repeat(const TWKInvokedUrlCommand& command);
  // A multi-part answer of argument 0 (a text) and argument 1 (bytes).
  void parts(const TWKInvokedUrlCommand& command);
  // A native caller of the date picker's popover: argument 0 its options.
  void showDatePickerPopover(const TWKInvokedUrlCommand& command);
};

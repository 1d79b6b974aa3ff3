#pragma once
// The application's own command queue: the place to add behaviour around running a
// command. As shipped it only runs the command.
#include "host/command_queue.hpp"

class MainCommandQueue : public TWKCommandQueue {
 public:
  using TWKCommandQueue::TWKCommandQueue;

  bool execute(const TWKInvokedUrlCommand& command) override { return TWKCommandQueue::execute(command); }
};

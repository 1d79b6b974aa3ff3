/*
 * Joins a view controller to a recording engine and passes command entries straight to its queue.
 */
#include "host/testing/test_host.hpp"

TWKTestHost::TWKTestHost()
    : engine_(std::make_shared<TWKRecordingEngine>()), viewController_(TWKViewController::create()) {
  // The engine is shared, so tests can inspect what the controller sends it.
  viewController_->setWebViewEngine(engine_);
}

bool TWKTestHost::send(Json entry) {
  return viewController_->commandQueue()->execute(TWKInvokedUrlCommand::commandFromJson(std::move(entry)));
}

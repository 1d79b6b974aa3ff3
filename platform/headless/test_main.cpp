#include "platform/foundation/rule_checks.hpp"
#include "platform/headless/headless_run_loop.hpp"
#include "platform/headless/headless_ui_backend.hpp"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // A test build checks the rules a release build only states.
  twk::checkMainThreadRule();
  // Tests that need their own loop or backend install fresh ones; these keep
  // mainRunLoop() and uiBackend() valid.
  twk::HeadlessRunLoop::install();
  twk::HeadlessUIBackend::install();
  return RUN_ALL_TESTS();
}

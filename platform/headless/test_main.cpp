#include "platform/headless/headless_run_loop.hpp"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // Tests that need their own loop install a fresh one; this one keeps mainRunLoop() valid.
  twk::HeadlessRunLoop::install();
  return RUN_ALL_TESTS();
}

#include "platform/foundation/rule_checks.hpp"

#include "platform/headless/headless_run_loop.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Death tests fork; with threads about, the child starts the test program over.
class RuleChecksDeathTest : public testing::Test {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    loop = twk::HeadlessRunLoop::install();
  }
  void TearDown() override { twk::HeadlessRunLoop::install(); }

  std::shared_ptr<twk::HeadlessRunLoop> loop;
};

TEST_F(RuleChecksDeathTest, MainThreadWorkOnAnotherThreadAbortsNamingTheRule) {
  EXPECT_DEATH(std::thread([] { TWK_ASSERT_MAIN_THREAD(); }).join(),
               "TWK_ASSERT_MAIN_THREAD\\(\\) failed: main-thread work called on another thread");
}

TEST_F(RuleChecksDeathTest, TheMainThreadIsTheRunLoopsNotTheProcesssFirst) {
  bool checkedThere = false;
  std::thread([&] {
    twk::HeadlessRunLoop::install();
    TWK_ASSERT_MAIN_THREAD();
    checkedThere = true;
  }).join();
  EXPECT_TRUE(checkedThere);
  EXPECT_DEATH(TWK_ASSERT_MAIN_THREAD(), "main-thread work called on another thread")
      << "the loop installed on the other thread makes this one a background thread";
}

TEST_F(RuleChecksDeathTest, AStateThatMustNotHappenAbortsNamingTheCondition) {
  const int queues = 0;
  EXPECT_DEATH(TWK_VERIFY(queues == 1), "TWK_VERIFY\\(queues == 1\\) failed");
  TWK_VERIFY(queues == 0);
}

}  // namespace

/*
 * Sends logging commands through a test host, compares the captured log lines with the expected
 * text and checks that the engine was asked to evaluate nothing.
 */
#include "host/logger.hpp"

#include "host/testing/test_host.hpp"
#include "platform/foundation/log.hpp"
#include "platform/headless/headless_run_loop.hpp"

#include <gtest/gtest.h>

TEST(Logger, WritesThePageLinesWithTheirLevel) {
  auto loop = twk::HeadlessRunLoop::install();
  TWKTestHost host;
  host.addPlugin<TWKLogger>("Console");
  struct Case {
    const char* arguments;
    const char* line;
  };
  const Case cases[] = {
      {R"(["LOG","hello"])", "hello"},      {R"(["WARN","hello"])", "WARN: hello"},
      {R"(["log","hello"])", "log: hello"},  // the level is compared exactly
      {R"(["ERROR",42])", "ERROR: 42"},     {R"(["LOG"])", "(null)"},
  };
  for (const auto& c : cases) {
    // A new capture for each case, so that lines() holds what this one command wrote and nothing
    // from earlier cases.
    twk::LogCapture log;
    EXPECT_TRUE(host.send(Json::array({"Console1", "Console", "logLevel", Json::parse(c.arguments)})));
    loop->runUntilIdle();
    EXPECT_EQ(log.lines(), std::vector<std::string>{c.line}) << c.arguments;
  }
  // The console never answers.
  EXPECT_TRUE(host.engine()->evaluations().empty());
}

/*
 * Runs the parser over a table of accepted and rejected texts and compares whole optionals, so a
 * wrong button, a wrong delay and a missed rejection fail alike.
 */
#include "platform/capture/capture_automation.hpp"

#include <gtest/gtest.h>

namespace twk {
namespace {

TEST(CaptureAutomationTest, ReadsButtonAndDelayAndRejectsAnythingElse) {
  using Press = CaptureAutomation::Press;
  // Exact comparison of the seconds works here because 500 / 1000.0 and 2500 / 1000.0 are exactly
  // 0.5 and 2.5.
  const std::pair<const char*, std::optional<CaptureAutomation>> cases[] = {
      {"shutter:500", CaptureAutomation{Press::Shutter, 0.5}},
      {"cancel:0", CaptureAutomation{Press::Cancel, 0}},
      {"shutter:2500", CaptureAutomation{Press::Shutter, 2.5}},
      {"shutter", std::nullopt},
      {"shutter:", std::nullopt},
      {"shutter:-5", std::nullopt},
      {"shutter:5ms", std::nullopt},
      {"record:100", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(parseCaptureAutomation(text), expected) << text;
}

}  // namespace
}  // namespace twk

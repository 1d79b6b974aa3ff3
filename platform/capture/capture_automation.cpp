/*
 * Reads a press setting made of a button name, a colon and milliseconds into the button and a
 * delay in seconds; the environment reader passes its text through the same parser, so an unset
 * variable and an unreadable one both give nothing.
 */
#include "platform/capture/capture_automation.hpp"

#include <charconv>
#include <cstdlib>

namespace twk {

std::optional<CaptureAutomation> parseCaptureAutomation(std::string_view text) {
  const auto colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view button = text.substr(0, colon);
  const std::string_view delay = text.substr(colon + 1);
  CaptureAutomation automation;
  if (button == "shutter") {
    automation.press = CaptureAutomation::Press::Shutter;
  } else if (button == "cancel") {
    automation.press = CaptureAutomation::Press::Cancel;
  } else {
    return std::nullopt;
  }
  unsigned milliseconds = 0;
  const auto [end, error] = std::from_chars(delay.data(), delay.data() + delay.size(), milliseconds);
  // from_chars stops at the first character it cannot use: "5ms" reads as 5 with `end` at the "m",
  // so the comparison rejects it. An unsigned target takes no minus sign, and a number too large
  // sets `error`.
  if (delay.empty() || error != std::errc() || end != delay.data() + delay.size()) return std::nullopt;
  automation.delaySeconds = milliseconds / 1000.0;
  return automation;
}

std::optional<CaptureAutomation> captureAutomationFromEnvironment() {
  const char* text = std::getenv("TANWICK_CAPTURE_AUTOPRESS");
  if (!text) return std::nullopt;
  return parseCaptureAutomation(text);
}

}  // namespace twk

#pragma once
// Unattended capture screens, for tests and machines nobody sits at: the environment
// setting TANWICK_CAPTURE_AUTOPRESS="shutter:<ms>" or "cancel:<ms>" makes the camera
// and recorder screens press their own buttons.
//
//   shutter: the camera screen presses its shutter <ms> after it appears (a movie then
//            runs to its maximum duration, or <ms> more without one); the recorder
//            screen presses record after <ms>, stop <ms> after recording began (unless
//            it already ended), and Done <ms> after the recording ended.
//   cancel:  the camera screen presses Cancel, the recorder screen Done, after <ms>.
#include <optional>
#include <string_view>

namespace twk {

struct CaptureAutomation {
  enum class Press { Shutter, Cancel };
  Press press = Press::Shutter;
  double delaySeconds = 0;
  bool operator==(const CaptureAutomation&) const = default;
};

// Nothing for a text that is not one of the two forms.
std::optional<CaptureAutomation> parseCaptureAutomation(std::string_view text);
// TANWICK_CAPTURE_AUTOPRESS, when set and readable.
std::optional<CaptureAutomation> captureAutomationFromEnvironment();

}  // namespace twk

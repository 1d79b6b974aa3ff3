#pragma once
// Navigations: what the page asks to load and what the delegate decides.
#include "platform/foundation/url.hpp"
#include "platform/web/frame_info.hpp"

#include <cstdint>
#include <vector>

namespace twk {

// Identifies one navigation a web view started.
using NavigationId = std::uint64_t;

// The values are those the system reports to plug-ins.
enum class NavigationType : int {
  LinkActivated = 0,
  FormSubmitted = 1,
  BackForward = 2,
  Reload = 3,
  FormResubmitted = 4,
  Other = -1,
};

// Where the navigation is to happen. WebKitGTK does not tell which frame of the view
// a navigation targets, so its backend reports `ExistingFrame` for all of them.
enum class NavigationTarget { NewWindow, MainFrame, SubFrame, ExistingFrame };

struct NavigationAction {
  URLRequest request;
  NavigationType navigationType = NavigationType::Other;
  NavigationTarget target = NavigationTarget::MainFrame;
  // The frames that may have asked for a new window: the one that did, when the backend
  // knows it; WebKitGTK does not tell, so its backend gives every frame the page has
  // shown since it loaded.
  std::vector<FrameInfo> possibleSourceFrames = {};
};

enum class NavigationActionPolicy { Cancel, Allow };

// What window.open asked for; only what the system reads.
struct WindowFeatures {};

}  // namespace twk

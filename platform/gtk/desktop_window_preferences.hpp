#pragma once
// How large the application's window opens on the desktop, from the bundle's Info.plist:
//
//   <key>TWKDesktopWindow</key>
//   <dict>
//     <key>Width</key><integer>900</integer>          initial size, in points
//     <key>Height</key><integer>700</integer>
//     <key>MinimumWidth</key><integer>480</integer>   the smallest the user may make it
//     <key>MinimumHeight</key><integer>360</integer>
//     <key>Resizable</key><true/>                      false: the size stays (default true)
//   </dict>
//
// Without a size, where the size does not fit the screen (a phone's), or when the program
// is asked to (--full-window), the window takes the whole screen as on a phone: the
// desktop's maximised window, resizable, without a minimum.
#include "platform/foundation/json.hpp"
#include "platform/ui/geometry.hpp"

namespace twk {

struct DesktopWindowPlacement {
  Size size;
  Size minimumSize;  // 0 for none
  bool resizable = true;
  bool fullWindow = true;
};

// The placement for a bundle's information dictionary on a screen of `screen` points. A
// value of the wrong kind is left out with a log line.
DesktopWindowPlacement desktopWindowPlacement(const Json& infoDictionary, Size screen, bool fullWindowAsked);

}  // namespace twk

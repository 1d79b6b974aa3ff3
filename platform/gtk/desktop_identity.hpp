#pragma once
// The running application as itself on the desktop, rather than as "tanwick": its
// windows carry the bundle's window class (X11 WM_CLASS, desktop_application_id.hpp),
// which its launcher entry names as StartupWMClass, and show the bundle's icon
// (application_icon.hpp), or the runtime's with a warning when it has none. Wayland
// desktops know the window by the GTK application id, the same name.
#include "platform/foundation/bundle.hpp"

#include <string>

namespace twk {

// Before the first window is made, once GTK has its display. The icon's files are copied
// under the window class's name, laid out as in the icon theme, to a folder of the user's
// runtime folder ($XDG_RUNTIME_DIR/tanwick/icons/<window class>), where GTK's icon theme
// finds them.
void showApplicationIdentity(const Bundle& bundle);

// The icon name the application's windows show (its window class).
std::string applicationIconName(const Bundle& bundle);

// The icon a notification banner of the application shows: its icon name when its
// launcher entry is installed (`tanwick register`, which puts the icons in the user's
// icon theme, where the notification service looks), else the file:// URI of the icon
// file `showApplicationIdentity` wrote (the scalable one, else the largest); empty when
// there is none.
std::string applicationIconForNotifications(const Bundle& bundle);

}  // namespace twk

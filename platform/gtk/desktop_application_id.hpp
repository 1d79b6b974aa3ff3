#pragma once
// The name under which a running application is known on the desktop's session bus. A
// later start under the same name does not run a second copy: it hands its request to
// open a URL (or just to come forward) to the copy already running and ends.
//
// The name is the bundle identifier, made valid as a GApplication id. A copy whose data
// container is not the identifier's default one (`tanwick run --data-dir`) adds a mark
// of that folder, so copies with their own data run side by side, while starts on the
// same data always meet in one program.
#include <optional>
#include <string>

namespace twk {

std::string desktopApplicationId(const std::optional<std::string>& bundleIdentifier, const std::string& containerHome);

// The name the desktop knows the application's windows and icon by: its X11 WM_CLASS,
// the StartupWMClass and Icon of its launcher entry, so that a dock ties the window to
// the entry. The bundle identifier made valid as above (the folder's name without one),
// the same for every copy whatever its data.
std::string desktopWindowClass(const std::optional<std::string>& bundleIdentifier, const std::string& bundleFolderName);

}  // namespace twk

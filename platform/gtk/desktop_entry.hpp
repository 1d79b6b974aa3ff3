#pragma once
// Launcher entries (freedesktop.org desktop entries) through which the desktop starts an
// application bundle to open the URLs of its schemes: a browser following a myapp://
// link, or `gio open myapp://...`, runs `tanwick run DIR --open myapp://...`.
#include "platform/foundation/bundle.hpp"

#include <string>
#include <vector>

namespace twk {

struct UrlHandlerEntry {
  // The desktop file id: "tanwick-<bundle id>.desktop".
  std::string fileId;
  std::string name;
  // The program and its arguments, taken literally; the URL to open, if any, follows them.
  std::vector<std::string> command;
  // Lower-case URL schemes.
  std::vector<std::string> schemes;
  // The icon's name in the icon theme, and the class of the windows the program shows
  // (desktop_application_id.hpp): both the bundle's window class.
  std::string icon;
  std::string windowClass;
  // Where a menu shows it (freedesktop.org main categories, e.g. "Utility"); none for an
  // entry that only opens URLs.
  std::vector<std::string> categories;
};

// The name the desktop shows for the bundle: its CFBundleDisplayName, else its
// CFBundleName, else its folder's name.
std::string bundleDisplayName(const Bundle& bundle);
// The running application's name, for questions and notifications that name it.
std::string mainBundleDisplayName();

// The desktop file id of the bundle's entry: "tanwick-<bundle id>.desktop" (the folder
// name without an identifier).
std::string desktopFileIdForBundle(const Bundle& bundle);

// Whether `scheme` (any case) is one of the web's (http, https, mailto, file, ...) or the
// desktop's own (trash, smb, ...): no application bundle becomes their handler.
bool isSchemeOfTheWebOrTheSystem(const std::string& scheme);

// The entry that runs `program` on `bundle` (`program run <bundle path> [URL]`),
// named after the bundle's display name, with its icon and window class, for every scheme its Info.plist declares under
// CFBundleURLTypes / CFBundleURLSchemes. A declared name that is not a URL scheme is left
// out with a log line: it would not name a MIME type, and it must not add lines to the entry.
// So is a scheme of the web or the system, which would take the user's links from the
// browser, the mail program or the file manager.
UrlHandlerEntry urlHandlerEntryForBundle(const Bundle& bundle, const std::string& program);

// The text of the entry's file.
std::string desktopEntryText(const UrlHandlerEntry& entry);

// One argument of an Exec line as the desktop entry rules want it: quoted when it holds a
// reserved character, "%" doubled; before the key-file escaping of the whole value.
std::string desktopEntryExecArgument(const std::string& argument);

}  // namespace twk

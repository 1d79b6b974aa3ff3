#pragma once
// Where a page's download is saved: the name the page (or the server) suggests, made a
// plain file name, in the person's download folder, never over a file already there.
#include <functional>
#include <string>

namespace twk {

// `suggested` as a single file name: no path separators (a "/" or "\" becomes "_"), no
// control characters, no leading dots or spaces (so no hidden file and no "..") and no
// trailing spaces, at most 255 bytes (cut at a character, the extension kept);
// "download" when nothing is left.
std::string sanitizedDownloadName(const std::string& suggested);

// `name` in `folder`, or, when `exists` says that is taken, the first free of
// "stem (1).ext", "stem (2).ext", ...
std::string uniqueDownloadPath(const std::string& folder, const std::string& name,
                               const std::function<bool(const std::string& path)>& exists);

// The person's download folder: the desktop's (XDG user directories), or ~/Downloads
// when the desktop names none or names the home folder itself.
std::string downloadFolder();

}  // namespace twk

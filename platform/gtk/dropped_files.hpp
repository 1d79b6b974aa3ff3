#pragma once
// The files of the drag that last came into the application's web view, for its page.
// WebKitGTK gives a page's drop event no files when they come from another program (a
// file input alone takes them), so the program reads them from the drag itself and
// serves them to the page under the application scheme, at /_app_drop_/<drag>/<n>: those
// files only, and only until the next drag comes in, whose name is new and unguessable.
#include "platform/foundation/json.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace twk {

class DroppedFiles {
 public:
  // The drag `drag` (a name for its URLs) comes in with the files at `paths`. Answers
  // what the page is told of it: {"files": [{"name", "type", "size", "lastModified" (ms),
  // "url"}]} for its regular files, or null when it has none (a drag of text, of a
  // folder) and the page has nothing to build.
  Json enter(const std::string& drag, const std::vector<std::string>& paths);
  // The file that a URL's path names among those of the latest drag; absent for any other.
  std::optional<std::string> fileAt(std::string_view urlPath) const;
  // Whether a URL's path is one of dropped files, of this drag or of an earlier one: it
  // is never a page of the application's.
  static bool isDropPath(std::string_view urlPath);

  // The one set of files of the program (there is one pointer, so one drag at a time).
  static DroppedFiles& shared();

 private:
  std::string drag_;
  std::vector<std::string> files_;
};

// The script that goes into the application's top page before the page's own. Its drop
// listener, the first of the page's, turns a drop that WebKit gave no files into one with
// them: it stops that drop, reads the files from their URLs and sends the page a drop of
// its own at the same place, whose DataTransfer holds them; during the drag the page sees
// "Files" among the types. A file input is left to WebKit, which fills it itself.
const char* droppedFilesPageScript();
// The statement that hands that script what `DroppedFiles::enter` answered.
std::string droppedFilesStatement(const Json& drag);

}  // namespace twk

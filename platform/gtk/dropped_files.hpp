#pragma once
// The files of the drag that last came into the application's web view, for its page.
// WebKitGTK gives a page's drop event no files when they come from another program (a
// file input alone takes them), so the program reads them from the drag itself and
// serves them to the page under the application scheme, at /_app_drop_/<drag>/<n>: those
// files only, once the person has let them go over the page (a drag that only passes
// over the window gives the page nothing, not even their names), and only until the next
// drag comes in, whose name is new and unguessable.
#include "platform/foundation/json.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace twk {

class DroppedFiles {
 public:
  // The drag `drag` (a name for its URLs) comes in with the files at `paths`; they stay
  // the program's until the drag is dropped.
  void enter(const std::string& drag, const std::vector<std::string>& paths);
  // The drag was let go over the page. Answers what the page is told of it:
  // {"files": [{"name", "type", "size", "lastModified" (ms), "url"}]} for its regular
  // files, or null when it has none (a drag of text, of a folder) and the page has
  // nothing to build.
  Json drop();
  // Whether the latest drag carries regular files.
  bool hasFiles() const { return !files_.empty(); }
  // The file that a URL's path names among those of the latest drag, once it was
  // dropped; absent for any other.
  std::optional<std::string> fileAt(std::string_view urlPath) const;
  // Whether a URL's path is one of dropped files, of this drag or of an earlier one: it
  // is never a page of the application's.
  static bool isDropPath(std::string_view urlPath);

  // The one set of files of the program (there is one pointer, so one drag at a time).
  static DroppedFiles& shared();

 private:
  std::string drag_;
  std::vector<std::string> files_;
  bool dropped_ = false;
};

// The script that goes into the application's top page before the page's own. Its drop
// listener, the first of the page's, turns a drop that WebKit gave no files into one with
// them: it stops that drop, waits for the files the program hands over when the drag is
// let go, reads them from their URLs and sends the page a drop of its own at the same
// place, whose DataTransfer holds them; during a drag of files the page sees "Files"
// among the types. A file input is left to WebKit, which fills it itself.
const char* droppedFilesPageScript();
// The statement that tells that script whether the drag that came in carries files.
std::string droppedFilesEnterStatement(bool carriesFiles);
// The statement that hands that script what `DroppedFiles::drop` answered.
std::string droppedFilesDropStatement(const Json& drag);

}  // namespace twk

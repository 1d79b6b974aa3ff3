#pragma once
// Items addressed below a root directory that no path, symbolic link or rename can
// lead out of.
//
// The path is walked one component at a time from the root, each directory opened
// relative to the one before without following links. A symbolic link on the way is
// read and followed by the same walk, so it is followed only while it stays beneath
// the root: ".." never climbs above the root, and an absolute target counts only when
// it names the root or something in it. A link that leads out fails the lookup as if
// access were denied.
//
// The item's parent stays open as long as the `ItemBeneath` lives, and `path()` names
// the item through that open directory ("/proc/self/fd/N/name"): a directory renamed or
// replaced by a link after the walk cannot redirect the platform call that uses it.
#include "platform/foundation/file_manager_error.hpp"

#include <memory>
#include <string>
#include <string_view>

namespace twk {

class ItemBeneath {
 public:
  // Whether a link that is the path's last component is followed (reading, writing,
  // listing) or is itself the item (removing, moving).
  enum class LastLink { Follow, Keep };
  enum class Kind { Missing, Regular, Directory, Link, Other };

  // `relative` is read below `root` ("/" separated; a leading "/" and "." are ignored).
  // The last component may be missing (the item is then one to create); a missing or
  // non-directory component before it fails as not found.
  static FileResult<ItemBeneath> locate(std::string_view root, std::string_view relative, LastLink lastLink,
                                        FileAccess access);

  Kind kind() const { return kind_; }
  bool exists() const { return kind_ != Kind::Missing; }
  bool isDirectory() const { return kind_ == Kind::Directory; }
  // The path to hand to the platform file calls for this item.
  const std::string& path() const { return path_; }

 private:
  ItemBeneath(std::shared_ptr<const int> parent, std::string path, Kind kind)
      : parent_(std::move(parent)), path_(std::move(path)), kind_(kind) {}

  std::shared_ptr<const int> parent_;  // the open parent directory that `path_` goes through
  std::string path_;
  Kind kind_;
};

}  // namespace twk

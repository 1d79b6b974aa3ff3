#pragma once
// Where a media source may lie: the folders of the application's data container, for
// playing and for recording, and the application's bundle, for playing only. A path
// names a place there only when it is written beneath one of those folders and the
// walk down to it (every "..", every symbolic link on the way) stays beneath it, as the
// File service walks its own paths; anything else names nothing, exactly as a missing
// file does, so that a page learns nothing of what lies outside.
#include "plugins/file/file_directories.hpp"

#include <optional>
#include <string>

enum class TWKMediaUse { Playing, Recording };

namespace twk {

// The path, with every link resolved, of the file `path` names for `use`: for playing an
// existing regular file; for recording a file that exists or can be created. None when
// the path lies outside the places of that use, leads out of them, or names nothing usable.
std::optional<std::string> mediaPlace(const std::string& path, const TWKFileDirectories& directories, TWKMediaUse use);

}  // namespace twk

#pragma once
// Where a file: URL leads on this machine, for the decisions that keep pages inside the
// application's web folder.
#include "platform/foundation/url.hpp"

#include <string>

namespace twk {

// Whether `url` names a file inside `folder` (or the folder itself) as the file system
// resolves it: its path percent-decoded, every symbolic link followed and every ".." taken
// where it leads, so a link inside the folder that points out of it is outside. A URL of
// another host, or one whose path cannot be a file's, is outside; so is everything when
// the folder does not exist.
bool fileURLIsInside(const Url& url, const std::string& folder);

}  // namespace twk

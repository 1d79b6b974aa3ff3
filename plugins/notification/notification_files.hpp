#pragma once
// Where a notification's files (attachments, sounds) may come from: the application's
// bundle and its data container, and nothing else of the machine. A path is normalised
// first, so ".." cannot climb out, and then walked beneath its root, so that no
// symbolic link on the way leads out either. A path refused here is treated as a file
// that is missing.
#include <optional>
#include <string>

// `path` (absolute, or relative to the working folder) as the normalised absolute path of
// an existing regular file beneath the bundle or the container; nothing when it names none.
std::optional<std::string> applicationFileAt(const std::string& path);

// `name`, relative to the bundle, normalised; nothing when it would lead out of the bundle
// or has no file name (ends in a folder). The item need not exist.
std::optional<std::string> bundleRelativeName(const std::string& name);

// Opens `name` directly in the container's temporary folder for writing `bytes` (a link
// there that leads out of the container is not followed); the file's path, or nothing.
std::optional<std::string> writeTemporaryFile(const std::string& name, const std::string& bytes);

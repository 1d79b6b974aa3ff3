/*
 * Walks the folder and removes each entry with its whole subtree, going down only where that
 * failed.
 */
#include "host/temporary_folder.hpp"

#include "platform/foundation/log.hpp"

#include <filesystem>

namespace fs = std::filesystem;

void clearTemporaryFolder(const std::string& folder) {
  std::error_code error;
  // If the folder cannot be opened, `error` is set and the loop never starts.
  fs::recursive_directory_iterator entry(folder, error), end;
  while (!error && entry != end) {
    const fs::path path = fs::path(folder) / fs::relative(entry->path(), folder);
    std::error_code removal;
    fs::remove_all(path, removal);
    // After a failure recursion stays pending, so the next increment enters the folder.
    if (removal)
      twk::log("Failed to delete: %@ (error: %@)", path.string(), removal.message());
    else
      entry.disable_recursion_pending();  // removed with everything below it
    entry.increment(error);
  }
}

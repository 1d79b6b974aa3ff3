#include "plugins/media/media_places.hpp"

#include "platform/foundation/file_manager_beneath.hpp"

#include <filesystem>
#include <vector>

namespace {

namespace fs = std::filesystem;

// `path` below `root`, component by component ("/" separated), or none when it is not
// written beneath it. Nothing is resolved here: the walk beneath the root does that.
std::optional<std::string> writtenBeneath(const std::string& path, std::string root) {
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  if (root.empty() || root == "/" || path.compare(0, root.size(), root) != 0) return std::nullopt;
  if (path.size() == root.size()) return std::string();
  if (path[root.size()] != '/') return std::nullopt;
  return path.substr(root.size() + 1);
}

std::vector<std::string> placesFor(const TWKFileDirectories& directories, TWKMediaUse use) {
  std::vector<std::string> places{directories.documents, directories.library, directories.temporary};
  if (use == TWKMediaUse::Playing) places.push_back(directories.bundle);
  return places;
}

}  // namespace

std::optional<std::string> twk::mediaPlace(const std::string& path, const TWKFileDirectories& directories,
                                           TWKMediaUse use) {
  if (path.empty() || path.front() != '/') return std::nullopt;
  const auto access = use == TWKMediaUse::Recording ? twk::FileAccess::Writing : twk::FileAccess::Reading;
  for (const auto& place : placesFor(directories, use)) {
    const auto relative = writtenBeneath(path, place);
    if (!relative) continue;
    auto item = twk::ItemBeneath::locate(place, *relative, twk::ItemBeneath::LastLink::Follow, access);
    if (!item) return std::nullopt;
    const auto kind = item->kind();
    const bool usable = kind == twk::ItemBeneath::Kind::Regular ||
                        (use == TWKMediaUse::Recording && kind == twk::ItemBeneath::Kind::Missing);
    if (!usable) return std::nullopt;
    // The item is named through its open folder; that folder's own path is where the walk
    // really ended, links and all.
    const fs::path named(item->path());
    std::error_code error;
    const fs::path folder = fs::canonical(named.parent_path(), error);
    if (error) return std::nullopt;
    return (folder / named.filename()).string();
  }
  return std::nullopt;
}

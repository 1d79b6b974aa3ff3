#include "plugins/notification/notification_files.hpp"

#include "platform/foundation/bundle.hpp"
#include "platform/foundation/container.hpp"
#include "platform/foundation/file_manager_beneath.hpp"

#include <filesystem>
#include <fstream>
#include <vector>

namespace {

std::filesystem::path normalised(const std::string& path) {
  std::error_code error;
  auto absolute = std::filesystem::absolute(path, error);
  return (error ? std::filesystem::path(path) : absolute).lexically_normal();
}

// The roots a notification may read from, normalised; the bundle first.
std::vector<std::filesystem::path> applicationRoots() {
  std::vector<std::filesystem::path> roots;
  if (auto bundle = twk::Bundle::mainBundle(); bundle && !bundle->bundlePath().empty())
    roots.push_back(normalised(bundle->bundlePath()));
  if (auto container = twk::Container::current(); container && !container->homeDirectory().empty())
    roots.push_back(normalised(container->homeDirectory()));
  return roots;
}

// `path` relative to `root`, when it is `root` or below it.
std::optional<std::filesystem::path> relativeTo(const std::filesystem::path& path, const std::filesystem::path& root) {
  auto relative = path.lexically_relative(root);
  if (relative.empty() || *relative.begin() == "..") return std::nullopt;
  return relative;
}

}  // namespace

std::optional<std::string> applicationFileAt(const std::string& path) {
  if (path.empty() || path.find('\0') != std::string::npos) return std::nullopt;
  const auto wanted = normalised(path);
  for (const auto& root : applicationRoots()) {
    const auto relative = relativeTo(wanted, root);
    if (!relative) continue;
    auto item = twk::ItemBeneath::locate(root.string(), relative->string(), twk::ItemBeneath::LastLink::Follow,
                                         twk::FileAccess::Reading);
    // A directory (the root itself, say) is no file to show.
    if (item && item->kind() == twk::ItemBeneath::Kind::Regular) return (root / *relative).lexically_normal().string();
    return std::nullopt;
  }
  return std::nullopt;
}

std::optional<std::string> bundleRelativeName(const std::string& name) {
  if (name.empty() || name.find('\0') != std::string::npos) return std::nullopt;
  const auto relative = std::filesystem::path(name).relative_path().lexically_normal();
  // A name ending in a folder ("www/") names no file to play.
  if (relative.empty() || *relative.begin() == ".." || relative == "." || relative.filename().empty())
    return std::nullopt;
  auto bundle = twk::Bundle::mainBundle();
  if (!bundle || bundle->bundlePath().empty()) return relative.string();
  // A link on the way may lead out; a missing item is only a sound that does not play.
  auto item = twk::ItemBeneath::locate(bundle->bundlePath(), relative.string(), twk::ItemBeneath::LastLink::Follow,
                                       twk::FileAccess::Reading);
  if (!item && item.error().code != twk::FileErrorReadNoSuchFile) return std::nullopt;
  return relative.string();
}

std::optional<std::string> writeTemporaryFile(const std::string& name, const std::string& bytes) {
  auto container = twk::Container::current();
  if (!container) return std::nullopt;
  std::error_code error;
  std::filesystem::create_directories(container->temporaryDirectory(), error);
  const auto home = normalised(container->homeDirectory());
  const auto relative = relativeTo(normalised(container->temporaryDirectory() + name), home);
  if (!relative) return std::nullopt;
  auto item = twk::ItemBeneath::locate(home.string(), relative->string(), twk::ItemBeneath::LastLink::Follow,
                                       twk::FileAccess::Writing);
  if (!item || (item->exists() && item->kind() != twk::ItemBeneath::Kind::Regular)) return std::nullopt;
  {
    std::ofstream out(item->path(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) return std::nullopt;
  }
  return (home / *relative).string();
}

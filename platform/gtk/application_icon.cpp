#include "platform/gtk/application_icon.hpp"

#include "platform/foundation/ascii_case.hpp"
#include "platform/foundation/log.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace twk {
namespace {

// The width and height of a PNG file from its header chunk; absent when it is no PNG.
std::optional<std::pair<int, int>> pngSize(const fs::path& file) {
  std::array<unsigned char, 24> header{};
  std::ifstream in(file, std::ios::binary);
  if (!in.read(reinterpret_cast<char*>(header.data()), header.size())) return std::nullopt;
  constexpr std::array<unsigned char, 8> kSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (!std::equal(kSignature.begin(), kSignature.end(), header.begin())) return std::nullopt;
  if (std::string(header.begin() + 12, header.begin() + 16) != "IHDR") return std::nullopt;
  auto number = [&](int at) {
    return static_cast<int>((static_cast<unsigned>(header[at]) << 24) | (header[at + 1] << 16) | (header[at + 2] << 8) |
                            header[at + 3]);
  };
  return std::pair{number(16), number(20)};
}

// The icon file `name` names inside the bundle: links resolved, never outside it.
std::optional<ApplicationIconFile> iconFile(const fs::path& bundle, const std::string& name) {
  std::vector<fs::path> candidates{bundle / name};
  if (fs::path(name).extension().empty()) candidates = {bundle / (name + ".svg"), bundle / (name + ".png")};
  for (const auto& candidate : candidates) {
    std::error_code error;
    const fs::path resolved = fs::canonical(candidate, error);
    if (error || !fs::is_regular_file(resolved, error)) continue;
    const fs::path inside = resolved.lexically_relative(bundle);
    if (inside.empty() || *inside.begin() == "..") continue;
    const std::string extension = twk::lowercase(resolved.extension().string());
    if (extension == ".svg") return ApplicationIconFile{resolved.string(), true, 0};
    if (extension != ".png") continue;
    if (auto size = pngSize(resolved); size && size->first > 0 && size->second > 0)
      return ApplicationIconFile{resolved.string(), false, std::max(size->first, size->second)};
  }
  return std::nullopt;
}

// The sizes of the hicolor theme's application folders (its index.theme).
constexpr int kThemeSizes[] = {16, 22, 24, 32, 36, 48, 64, 72, 96, 128, 192, 256, 512};

bool squarePng(const std::string& path) {
  auto size = pngSize(path);
  return size && size->first == size->second;
}

Result<void, std::string> writeAtOnce(const fs::path& file, const std::string& content) {
  const fs::path partial = file.string() + ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out.flush()) return "cannot write " + partial.string();
  }
  std::error_code renameError;
  fs::rename(partial, file, renameError);
  if (renameError) return "cannot write " + file.string() + ": " + renameError.message();
  return {};
}

}  // namespace

std::vector<ApplicationIconFile> applicationIconFiles(const Bundle& bundle) {
  std::error_code error;
  const fs::path root = fs::canonical(bundle.bundlePath(), error);
  std::vector<std::pair<std::string, std::string>> named;  // the key, the name
  if (auto list = bundle.objectForInfoDictionaryKey("CFBundleIconFiles"); list && list->is_array()) {
    for (const Json& name : *list)
      named.emplace_back("CFBundleIconFiles", name.is_string() ? name.get<std::string>() : name.dump());
  }
  if (auto name = bundle.stringForInfoDictionaryKey("CFBundleIconFile")) named.emplace_back("CFBundleIconFile", *name);

  std::vector<ApplicationIconFile> icons;
  if (error) return icons;
  for (const auto& [key, name] : named) {
    auto icon = iconFile(root, name);
    if (!icon) {
      log("Left out the icon %@ (%@): it is no PNG or SVG file inside the bundle.", name, key);
    } else if (std::none_of(icons.begin(), icons.end(), [&](const auto& known) { return known.path == icon->path; })) {
      icons.push_back(*icon);
    }
  }
  if (named.empty()) {
    for (const char* name : {"icon.svg", "icon.png"})
      if (auto icon = iconFile(root, name)) icons.push_back(*icon);
  }
  return icons;
}

const std::string& defaultApplicationIconSvg() {
  // A rounded tile with a window on it: the runtime's, standing for an application's own.
  static const std::string svg =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"128\" height=\"128\" viewBox=\"0 0 128 128\">\n"
      "  <rect x=\"8\" y=\"8\" width=\"112\" height=\"112\" rx=\"24\" fill=\"#2f6fbd\"/>\n"
      "  <rect x=\"28\" y=\"32\" width=\"72\" height=\"64\" rx=\"6\" fill=\"#ffffff\"/>\n"
      "  <rect x=\"28\" y=\"32\" width=\"72\" height=\"14\" rx=\"6\" fill=\"#d8e4f3\"/>\n"
      "</svg>\n";
  return svg;
}

void logDefaultApplicationIcon(const Bundle& bundle) {
  log("The application bundle %@ has no icon (CFBundleIconFiles, CFBundleIconFile, or icon.svg or icon.png in "
      "the bundle): the runtime's default icon stands for it.",
      bundle.bundlePath());
}

std::vector<ThemeIconFile> hicolorIconFiles(const Bundle& bundle, const std::string& name, bool warnWhenDefault) {
  std::vector<ThemeIconFile> files;
  bool scalable = false;
  std::vector<int> sizes;
  for (const auto& icon : applicationIconFiles(bundle)) {
    if (icon.scalable) {
      if (!scalable) files.push_back({icon.path, "", "hicolor/scalable/apps/" + name + ".svg"});
      scalable = true;
      continue;
    }
    const bool themeSize =
        std::find(std::begin(kThemeSizes), std::end(kThemeSizes), icon.size) != std::end(kThemeSizes);
    if (!themeSize || !squarePng(icon.path)) {
      log("Left out the icon %@ of the icon theme: it is no square PNG of 16, 22, 24, 32, 36, 48, 64, 72, 96, 128, "
          "192, 256 or 512 pixels.",
          icon.path);
    } else if (std::find(sizes.begin(), sizes.end(), icon.size) == sizes.end()) {
      sizes.push_back(icon.size);
      const std::string side = std::to_string(icon.size);
      std::string path = "hicolor/";
      path.append(side).append("x").append(side).append("/apps/").append(name).append(".png");
      files.push_back({icon.path, "", path});
    }
  }
  if (files.empty()) {
    if (warnWhenDefault) logDefaultApplicationIcon(bundle);
    files.push_back({"", defaultApplicationIconSvg(), "hicolor/scalable/apps/" + name + ".svg"});
  }
  return files;
}

Result<void, std::string> writeThemeIconFiles(const std::vector<ThemeIconFile>& files, const std::string& iconFolder) {
  for (const auto& file : files) {
    const fs::path target = fs::path(iconFolder) / file.relativePath;
    std::error_code folderError;
    fs::create_directories(target.parent_path(), folderError);
    std::string content = file.content;
    if (!file.source.empty()) {
      std::ifstream in(file.source, std::ios::binary);
      content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      if (!in.good() && !in.eof()) return "cannot read " + file.source;
    }
    TWK_TRY(writeAtOnce(target, content));
  }
  return {};
}

}  // namespace twk

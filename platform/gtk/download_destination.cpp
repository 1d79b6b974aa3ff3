#include "platform/gtk/download_destination.hpp"

#include <glib.h>

#include <cstddef>
#include <filesystem>

namespace twk {
namespace {

constexpr std::size_t kMostNameBytes = 255;
constexpr const char* kNameOfNothing = "download";

bool isControl(unsigned char c) { return c < 0x20 || c == 0x7f; }

// The length of `text`'s first `bytes` bytes, shortened so as not to end inside a UTF-8 character.
std::size_t characterBoundary(const std::string& text, std::size_t bytes) {
  while (bytes > 0 && bytes < text.size() && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) --bytes;
  return bytes;
}

// The place of the extension's dot in `name`, or npos; a name that is all extension has none.
std::size_t extensionDot(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  return dot == 0 || dot == std::string::npos ? std::string::npos : dot;
}

}  // namespace

std::string sanitizedDownloadName(const std::string& suggested) {
  std::string name;
  for (const char c : suggested) {
    if (isControl(static_cast<unsigned char>(c))) continue;
    name += c == '/' || c == '\\' ? '_' : c;
  }
  const std::size_t start = name.find_first_not_of(". ");
  name = start == std::string::npos ? std::string() : name.substr(start);
  name.erase(name.find_last_not_of(' ') + 1);
  if (name.size() > kMostNameBytes) {
    const std::size_t dot = extensionDot(name);
    std::string extension = dot == std::string::npos ? "" : name.substr(dot);
    if (extension.size() > kMostNameBytes / 2) extension.clear();
    name = name.substr(0, characterBoundary(name, kMostNameBytes - extension.size())) + extension;
  }
  return name.empty() ? kNameOfNothing : name;
}

std::string uniqueDownloadPath(const std::string& folder, const std::string& name,
                               const std::function<bool(const std::string& path)>& exists) {
  const auto pathOf = [&folder](const std::string& file) { return (std::filesystem::path(folder) / file).string(); };
  if (!exists(pathOf(name))) return pathOf(name);
  const std::size_t dot = extensionDot(name);
  const std::string stem = name.substr(0, dot);
  const std::string extension = dot == std::string::npos ? "" : name.substr(dot);
  for (int number = 1;; ++number) {
    std::string numbered = stem;
    numbered.append(" (").append(std::to_string(number)).append(")").append(extension);
    std::string candidate = pathOf(numbered);
    if (!exists(candidate)) return candidate;
  }
}

std::string downloadFolder() {
  const std::string home = g_get_home_dir();
  const char* desktops = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  if (desktops && std::filesystem::path(desktops) != std::filesystem::path(home)) return desktops;
  return (std::filesystem::path(home) / "Downloads").string();
}

}  // namespace twk

#include "platform/gtk/desktop_application_id.hpp"

#include "platform/foundation/container.hpp"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <vector>

namespace twk {
namespace {

// GApplication ids follow D-Bus bus names: at most 255 characters, at least two
// dot-separated elements of letters, digits, "_" and "-", none starting with a digit.
constexpr size_t kMaximumLength = 255;
constexpr const char* kAnonymousApplication = "org.tanwick.application";

std::string validApplicationId(const std::string& identifier) {
  std::vector<std::string> elements;
  std::stringstream parts(identifier);
  for (std::string element; std::getline(parts, element, '.');) {
    if (element.empty()) continue;
    for (char& c : element) {
      const bool allowed =
          (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
      if (!allowed) c = '_';
    }
    if (element[0] >= '0' && element[0] <= '9') element.insert(0, "_");
    elements.push_back(element);
  }
  if (elements.empty()) return kAnonymousApplication;
  if (elements.size() == 1) elements.insert(elements.begin(), "org.tanwick");
  std::string id;
  for (const auto& element : elements) id += (id.empty() ? "" : ".") + element;
  return id;
}

std::string normalized(const std::string& path) {
  std::string text = std::filesystem::path(path).lexically_normal().string();
  if (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

// FNV-1a: the same folder gives the same mark in every build of the program.
std::string folderMark(const std::string& folder) {
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : folder) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  char mark[20];
  std::snprintf(mark, sizeof mark, "c%016llx", static_cast<unsigned long long>(hash));
  return mark;
}

}  // namespace

std::string desktopApplicationId(const std::optional<std::string>& bundleIdentifier, const std::string& containerHome) {
  std::string id = validApplicationId(bundleIdentifier.value_or(""));
  const bool defaultContainer =
      bundleIdentifier &&
      normalized(Container::defaultHomeForBundleIdentifier(*bundleIdentifier)) == normalized(containerHome);
  const std::string mark = defaultContainer ? "" : "." + folderMark(normalized(containerHome));
  // A long identifier gives way to the mark, which keeps copies apart.
  if (id.size() + mark.size() > kMaximumLength) {
    id.resize(kMaximumLength - mark.size());
    while (!id.empty() && id.back() == '.') id.pop_back();
  }
  return id + mark;
}

}  // namespace twk

namespace twk {

std::string desktopWindowClass(const std::optional<std::string>& bundleIdentifier,
                               const std::string& bundleFolderName) {
  std::string id = validApplicationId(bundleIdentifier.value_or(bundleFolderName));
  if (id.size() > kMaximumLength) id.resize(kMaximumLength);
  while (!id.empty() && id.back() == '.') id.pop_back();
  return id;
}

}  // namespace twk

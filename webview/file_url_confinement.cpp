#include "webview/file_url_confinement.hpp"

#include <filesystem>
#include <system_error>

bool twk::fileURLIsInside(const twk::Url& url, const std::string& folder) {
  if (!url.isFileURL()) return false;
  if (url.host() && !url.host()->empty() && *url.host() != "localhost") return false;
  const std::string path = url.path();
  if (path.empty() || path.front() != '/' || path.find('\0') != std::string::npos) return false;
  std::error_code error;
  const auto resolvedFolder = std::filesystem::canonical(folder, error);
  if (error) return false;
  const auto resolved = std::filesystem::weakly_canonical(path, error);
  if (error) return false;
  const auto relative = resolved.lexically_relative(resolvedFolder);
  return !relative.empty() && *relative.begin() != "..";
}

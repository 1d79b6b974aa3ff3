// twkfile URLs: the URL made for any full path reads back as that full path. Two
// conventions shape what comes back: the root reads as "", and a "/" that ends the path
// part (before any query) is dropped, as for a directory.
#include "plugins/file/filesystem_url.hpp"
#include "tests/fuzz/fuzz_support.hpp"

#include <cstdint>

namespace {

std::string expectedFullPath(std::string fullPath) {
  if (fullPath.empty() || fullPath.front() != '/') fullPath.insert(fullPath.begin(), '/');
  const size_t question = fullPath.find('?');
  std::string path = fullPath.substr(0, question);
  const std::string query = question == std::string::npos ? "" : fullPath.substr(question);
  if (!path.empty() && path.back() == '/') path.pop_back();
  return path + query;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string fullPath(reinterpret_cast<const char*>(data), size);
  const auto url = twk::filesystemURLForFullPath("persistent", fullPath);
  twk::fuzz::require(url.url().has_value(), "the URL of a full path parses", fullPath);
  twk::fuzz::require(url.fileSystemName() == std::optional<std::string>("persistent"), "the filesystem reads back",
                     url.url()->absoluteString());
  twk::fuzz::require(url.fullPath() == expectedFullPath(fullPath), "the full path reads back",
                     url.url()->absoluteString());
  // The same URL given as text reads the same.
  const auto again = TWKFilesystemURL::fileSystemURLWithString(url.url()->absoluteString());
  twk::fuzz::require(again.fullPath() == url.fullPath(), "the URL's text reads the same full path",
                     url.url()->absoluteString());
  return 0;
}

// URLs: a URL's text and its parts always agree, for parsed, rebuilt and resolved URLs,
// and a file URL gives back the path it was made of. The input is a base URL, a line
// break, and a reference to resolve against it.
#include "platform/foundation/url.hpp"
#include "tests/fuzz/fuzz_support.hpp"

#include <cstdint>

namespace {

void requireTextAndPartsAgree(const twk::Url& url) {
  const std::string& text = url.absoluteString();
  auto reread = twk::Url::parse(text);
  twk::fuzz::require(reread.has_value(), "a URL's text parses", text);
  twk::fuzz::require(reread->scheme() == url.scheme(), "the scheme reads back", text);
  twk::fuzz::require(reread->user() == url.user(), "the user reads back", text);
  twk::fuzz::require(reread->host() == url.host(), "the host reads back", text);
  twk::fuzz::require(reread->port() == url.port(), "the port reads back", text);
  twk::fuzz::require(reread->percentEncodedPath() == url.percentEncodedPath(), "the path reads back", text);
  twk::fuzz::require(reread->query() == url.query(), "the query reads back", text);
  twk::fuzz::require(reread->fragment() == url.fragment(), "the fragment reads back", text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t cut = input.find('\n');
  const std::string_view baseText = input.substr(0, cut);
  const std::string_view reference = cut == std::string_view::npos ? std::string_view() : input.substr(cut + 1);

  if (auto base = twk::Url::parse(baseText)) {
    requireTextAndPartsAgree(*base);
    requireTextAndPartsAgree(base->withoutQueryAndFragment());
    if (auto resolved = base->resolve(reference)) {
      requireTextAndPartsAgree(*resolved);
      requireTextAndPartsAgree(resolved->withoutQueryAndFragment());
    }
  }

  // Any absolute path, escaped into a file URL, decodes back to itself.
  std::string path = "/" + std::string(input);
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const twk::Url file = twk::Url::fileURLWithPath(path);
  requireTextAndPartsAgree(file);
  twk::fuzz::require(file.path() == path, "a file URL gives back its path", path);
  return 0;
}

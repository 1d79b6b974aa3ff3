#include "plugins/transitions/href_target.hpp"

namespace transitions {
namespace {

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  if (from.empty()) return text;
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

HrefTarget parsed(const std::string& text) {
  auto url = twk::Url::parse(text);
  if (!url) return Refused{};
  return *url;
}

}  // namespace

HrefTarget hrefTarget(const std::optional<std::string>& href, const std::optional<twk::Url>& current) {
  if (!href) return Stay{};
  if (href->starts_with("#")) {
    if (!current) return Refused{};
    const std::string& text = current->absoluteString();
    return parsed(text.substr(0, text.find('#')) + *href);
  }
  const size_t html = href->find(".html");
  if (html == std::string::npos || !current) return Refused{};
  const std::string page = href->substr(0, html + 5);
  const std::string rest = href->substr(html + 5);
  // The current page's hash belongs to that page: kept, it would swallow the rest appended below.
  const std::string& whole = current->absoluteString();
  const std::string text = whole.substr(0, whole.find('#'));
  std::string target;
  if (current->scheme() == "file") {
    target = text.substr(0, text.rfind('/') + 1) + page;
  } else {
    // A page at the root of its host ("/" or no path at all) gives the page after the root.
    const std::string& path = current->percentEncodedPath();
    if (path.empty() || path == "/") {
      auto root = current->resolve("/" + page);
      if (!root) return Refused{};
      target = root->absoluteString();
    } else {
      target = replaceAll(text, path, "/" + page);
    }
  }
  return parsed(target + rest);
}

}  // namespace transitions

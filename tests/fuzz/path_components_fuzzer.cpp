// Path texts of the file service, against what they mean: a path is its list of
// components (repeated separators count as one, a trailing "/" only marks a directory)
// and whether it starts at the root. Every operation gives the components it names,
// and a path lies inside a root exactly when the root's components begin its own. The
// input is a path, a line break, and a second path (a component to append, or a root).
#include "plugins/file/path_components.hpp"
#include "tests/fuzz/fuzz_support.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

struct Meaning {
  bool absolute = false;
  std::vector<std::string_view> components;
  bool operator==(const Meaning&) const = default;
};

Meaning meaningOf(std::string_view path) {
  Meaning meaning{!path.empty() && path.front() == '/', {}};
  for (size_t at = 0; at < path.size();) {
    const size_t slash = std::min(path.find('/', at), path.size());
    if (slash > at) meaning.components.push_back(path.substr(at, slash - at));
    at = slash + 1;
  }
  return meaning;
}

bool beginsWith(const std::vector<std::string_view>& whole, const std::vector<std::string_view>& start) {
  return start.size() <= whole.size() && std::equal(start.begin(), start.end(), whole.begin());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t cut = input.find('\n');
  const std::string_view path = input.substr(0, cut);
  const std::string_view other = cut == std::string_view::npos ? std::string_view() : input.substr(cut + 1);
  const std::string story(input);
  const Meaning meaning = meaningOf(path);

  const std::string last = twk::lastPathComponent(path);
  if (!meaning.components.empty()) {
    twk::fuzz::require(last == meaning.components.back(), "the last component is the last one named", story);
  } else {
    twk::fuzz::require(last == (path.empty() ? "" : "/"), "the root's last component is the root", story);
  }

  const std::string parentText = twk::deletingLastPathComponent(path);
  Meaning parent = meaning;
  if (!parent.components.empty()) parent.components.pop_back();
  twk::fuzz::require(meaningOf(parentText) == parent, "deleting the last component leaves the others", story);

  const std::string joinedText = twk::appendingPathComponent(path, other);
  Meaning joined = meaning;
  const Meaning appended = meaningOf(other);
  joined.components.insert(joined.components.end(), appended.components.begin(), appended.components.end());
  if (path.empty()) joined.absolute = false;
  twk::fuzz::require(meaningOf(joinedText) == joined, "appending adds the component's names", story);

  const std::string extension = twk::pathExtension(path);
  twk::fuzz::require(extension.find('/') == std::string::npos && last.ends_with(extension),
                     "the extension ends the last component", story);

  // The root of a filesystem may be written "" or "/"; "" is inside itself.
  const Meaning root = meaningOf(other);
  const bool inside = (path.empty() && other.empty()) || (meaning.absolute == (root.absolute || other.empty()) &&
                                                          beginsWith(meaning.components, root.components));
  twk::fuzz::require(twk::pathIsInside(path, other) == inside, "a path lies inside a root whose components begin it",
                     story + " inside? " + (inside ? "yes" : "no"));
  return 0;
}

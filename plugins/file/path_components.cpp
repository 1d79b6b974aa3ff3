/*
 * Cuts and joins paths purely as text: no filesystem is consulted, and "." and ".." stay as they
 * are. The functions that look for a last component first trim trailing separators, so "/a/b/" and
 * "/a/b" give the same answer, and the extension is read from that same last component.
 */
#include "plugins/file/path_components.hpp"

std::string twkLastPathComponent(std::string_view path) {
  if (path.empty()) return std::string();
  const size_t end = path.find_last_not_of('/');
  // Nothing but separators, as in "//": the root itself is the last component.
  if (end == std::string_view::npos) return "/";
  const std::string_view trimmed = path.substr(0, end + 1);
  const size_t slash = trimmed.rfind('/');
  return std::string(slash == std::string_view::npos ? trimmed : trimmed.substr(slash + 1));
}

std::string twkDeletingLastPathComponent(std::string_view path) {
  const size_t end = path.find_last_not_of('/');
  if (end == std::string_view::npos) return path.empty() ? std::string() : "/";
  const std::string_view trimmed = path.substr(0, end + 1);
  const size_t slash = trimmed.rfind('/');
  if (slash == std::string_view::npos) return std::string();
  // Steps back over a run of separators: in "/a//b" the last slash is at 3 and the last other
  // character before it at 1, which leaves "/a".
  const size_t parentEnd = trimmed.find_last_not_of('/', slash);
  if (parentEnd == std::string_view::npos) return "/";
  return std::string(trimmed.substr(0, parentEnd + 1));
}

std::string twkAppendingPathComponent(std::string_view path, std::string_view component) {
  std::string joined(path);
  while (joined.size() > 1 && joined.back() == '/') joined.pop_back();
  const size_t start = component.find_first_not_of('/');
  const std::string_view rest = start == std::string_view::npos ? std::string_view() : component.substr(start);
  if (rest.empty()) return joined;
  if (!joined.empty() && joined.back() != '/') joined += '/';
  joined += rest;
  return joined;
}

std::string twkPathExtension(std::string_view path) {
  const std::string last = twkLastPathComponent(path);
  const size_t dot = last.rfind('.');
  // A leading dot starts no extension: ".profile" gives "", "a.tar.gz" gives "gz".
  if (dot == std::string::npos || dot == 0 || last == "/") return std::string();
  return last.substr(dot + 1);
}

// Without a "?" find returns npos, and substr then keeps the whole text.
std::string twkStrippingQuery(std::string_view path) { return std::string(path.substr(0, path.find('?'))); }

bool twkPathIsInside(std::string_view path, std::string_view root) {
  if (root == "/") return !path.empty() && path.front() == '/';
  if (path.substr(0, root.size()) != root) return false;
  // The prefix alone is not enough: "/a/bc" starts with "/a/b", but the next character is "c", not
  // a separator.
  return path.size() == root.size() || path[root.size()] == '/';
}

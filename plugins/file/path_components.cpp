#include "plugins/file/path_components.hpp"

#include <algorithm>

std::string twk::lastPathComponent(std::string_view path) {
  if (path.empty()) return std::string();
  const size_t end = path.find_last_not_of('/');
  if (end == std::string_view::npos) return "/";
  const std::string_view trimmed = path.substr(0, end + 1);
  const size_t slash = trimmed.rfind('/');
  return std::string(slash == std::string_view::npos ? trimmed : trimmed.substr(slash + 1));
}

std::string twk::deletingLastPathComponent(std::string_view path) {
  const size_t end = path.find_last_not_of('/');
  if (end == std::string_view::npos) return path.empty() ? std::string() : "/";
  const std::string_view trimmed = path.substr(0, end + 1);
  const size_t slash = trimmed.rfind('/');
  if (slash == std::string_view::npos) return std::string();
  const size_t parentEnd = trimmed.find_last_not_of('/', slash);
  if (parentEnd == std::string_view::npos) return "/";
  return std::string(trimmed.substr(0, parentEnd + 1));
}

std::string twk::appendingPathComponent(std::string_view path, std::string_view component) {
  std::string joined(path);
  while (joined.size() > 1 && joined.back() == '/') joined.pop_back();
  const size_t start = component.find_first_not_of('/');
  const std::string_view rest = start == std::string_view::npos ? std::string_view() : component.substr(start);
  if (rest.empty()) return joined;
  if (!joined.empty() && joined.back() != '/') joined += '/';
  joined += rest;
  return joined;
}

std::string twk::pathExtension(std::string_view path) {
  const std::string last = twk::lastPathComponent(path);
  const size_t dot = last.rfind('.');
  if (dot == std::string::npos || dot == 0 || last == "/") return std::string();
  return last.substr(dot + 1);
}

std::string twk::strippingQuery(std::string_view path) { return std::string(path.substr(0, path.find('?'))); }

namespace {

// The next component of `text`, taken off its front; empty when none is left. Repeated
// and trailing separators name no component.
std::string_view takeComponent(std::string_view& text) {
  const size_t start = std::min(text.find_first_not_of('/'), text.size());
  const size_t end = std::min(text.find('/', start), text.size());
  const std::string_view component = text.substr(start, end - start);
  text.remove_prefix(end);
  return component;
}

}  // namespace

bool twk::pathIsInside(std::string_view path, std::string_view root) {
  const bool absolute = !path.empty() && path.front() == '/';
  // A filesystem's root written "" holds itself and every absolute path.
  if (root.empty()) return path.empty() || absolute;
  if (absolute != (root.front() == '/')) return false;
  for (std::string_view rootComponent = takeComponent(root); !rootComponent.empty();
       rootComponent = takeComponent(root)) {
    if (takeComponent(path) != rootComponent) return false;
  }
  return true;
}

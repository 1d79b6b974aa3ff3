#include "webview/byte_range.hpp"

#include <charconv>

namespace {

std::optional<std::uint64_t> number(std::string_view text) {
  std::uint64_t value = 0;
  if (text.empty()) return std::nullopt;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

TWKRangeRequest twkParseByteRange(std::optional<std::string_view> header, std::uint64_t fileLength,
                                  TWKByteRange& range) {
  constexpr std::string_view unit = "bytes=";
  if (!header || !header->starts_with(unit)) return TWKRangeRequest::Whole;
  const std::string_view spec = header->substr(unit.size());
  const auto dash = spec.find('-');
  if (dash == std::string_view::npos || spec.find(',') != std::string_view::npos) return TWKRangeRequest::Whole;
  const auto firstText = spec.substr(0, dash);
  const auto lastText = spec.substr(dash + 1);
  const auto first = number(firstText);
  const auto last = number(lastText);
  if ((!firstText.empty() && !first) || (!lastText.empty() && !last)) return TWKRangeRequest::Whole;
  if (!first) {
    // "bytes=-n": the last n bytes.
    if (!last || *last == 0) return last ? TWKRangeRequest::Unsatisfiable : TWKRangeRequest::Whole;
    if (fileLength == 0) return TWKRangeRequest::Unsatisfiable;
    range.first = *last >= fileLength ? 0 : fileLength - *last;
    range.last = fileLength - 1;
    return TWKRangeRequest::Part;
  }
  if (last && *last < *first) return TWKRangeRequest::Whole;
  if (*first >= fileLength) return TWKRangeRequest::Unsatisfiable;
  range.first = *first;
  range.last = last && *last < fileLength ? *last : fileLength - 1;
  return TWKRangeRequest::Part;
}

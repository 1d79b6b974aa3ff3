#include "webview/byte_range.hpp"

#include <charconv>

namespace {

std::optional<std::uint64_t> number(std::string_view text) {
  std::uint64_t value = 0;
  if (text.empty()) return std::nullopt;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Parsing stops at the first character that is not a digit, so the end check refuses "5x"; a
  // number too large for 64 bits is an error too.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

enum class Spec { Malformed, Unsatisfiable, Satisfiable };

// One "first-last", "first-" or "-suffix" of the list.
Spec parseSpec(std::string_view spec, std::uint64_t fileLength, TWKByteRange& range) {
  const auto dash = spec.find('-');
  if (dash == std::string_view::npos) return Spec::Malformed;
  const auto firstText = spec.substr(0, dash);
  const auto lastText = spec.substr(dash + 1);
  const auto first = number(firstText);
  const auto last = number(lastText);
  // A side may be empty but not unreadable; otherwise "a-5" would pass for the suffix "-5".
  if ((!firstText.empty() && !first) || (!lastText.empty() && !last)) return Spec::Malformed;
  if (!first) {
    // "-n": the last n bytes.
    if (!last) return Spec::Malformed;
    if (*last == 0 || fileLength == 0) return Spec::Unsatisfiable;
    // Of 10 bytes, "-3" gives 7 to 9. For "-30" the unsigned subtraction would wrap, so the range
    // starts at 0.
    range.first = *last >= fileLength ? 0 : fileLength - *last;
    range.last = fileLength - 1;
    return Spec::Satisfiable;
  }
  // Tested before the length, so "5-2" is malformed even when the file has only 3 bytes.
  if (last && *last < *first) return Spec::Malformed;
  if (*first >= fileLength) return Spec::Unsatisfiable;
  range.first = *first;
  range.last = last && *last < fileLength ? *last : fileLength - 1;
  return Spec::Satisfiable;
}

}  // namespace

TWKRangeRequest twk::parseByteRanges(std::optional<std::string_view> header, std::uint64_t fileLength,
                                     std::vector<TWKByteRange>& ranges) {
  ranges.clear();
  constexpr std::string_view unit = "bytes=";
  if (!header || !header->starts_with(unit)) return TWKRangeRequest::Whole;
  std::string_view list = header->substr(unit.size());
  if (list.empty() || list.front() == ' ') return TWKRangeRequest::Whole;
  std::size_t specs = 0;
  while (true) {
    const auto comma = list.find(',');
    const auto spec = trimmed(list.substr(0, comma));
    if (++specs > kMaximumByteRanges) {
      ranges.clear();
      return TWKRangeRequest::Whole;
    }
    TWKByteRange range;
    switch (parseSpec(spec, fileLength, range)) {
      case Spec::Malformed: ranges.clear(); return TWKRangeRequest::Whole;
      case Spec::Unsatisfiable: break;
      case Spec::Satisfiable: ranges.push_back(range); break;
    }
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return ranges.empty() ? TWKRangeRequest::Unsatisfiable : TWKRangeRequest::Part;
}

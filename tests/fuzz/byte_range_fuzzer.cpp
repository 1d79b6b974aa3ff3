// "Range" headers of requests for parts of a bundle or container file: whatever a page
// asks, every range handed on lies inside the file, the answer agrees with the ranges,
// and the ranges given back, written as a header again, read as themselves. The input
// is the file's length in decimal, a line break, and the header.
#include "tests/fuzz/fuzz_support.hpp"
#include "webview/byte_range.hpp"

#include <charconv>
#include <cstdint>
#include <string>

namespace {

std::string headerOf(const std::vector<TWKByteRange>& ranges) {
  std::string header = "bytes=";
  for (const auto& range : ranges) {
    if (&range != &ranges.front()) header += ',';
    header += std::to_string(range.first) + '-' + std::to_string(range.last);
  }
  return header;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t cut = input.find('\n');
  if (cut == std::string_view::npos) return 0;
  std::uint64_t fileLength = 0;
  const auto lengthText = input.substr(0, cut);
  const auto [end, error] = std::from_chars(lengthText.data(), lengthText.data() + lengthText.size(), fileLength);
  if (error != std::errc() || end != lengthText.data() + lengthText.size()) return 0;
  const std::string_view header = input.substr(cut + 1);

  std::vector<TWKByteRange> ranges;
  const auto request = twk::parseByteRanges(header, fileLength, ranges);
  const std::string story = std::to_string(fileLength) + " bytes, " + std::string(header);
  if (!header.starts_with("bytes="))
    twk::fuzz::require(request == TWKRangeRequest::Whole, "other units: the whole file", story);
  if (request != TWKRangeRequest::Part) {
    twk::fuzz::require(ranges.empty(), "only a part request hands on ranges", story);
    return 0;
  }
  twk::fuzz::require(!ranges.empty() && ranges.size() <= kMaximumByteRanges, "a part request has a bounded list",
                     story);
  for (const auto& range : ranges) {
    twk::fuzz::require(range.first <= range.last && range.last < fileLength, "a range lies inside the file", story);
    twk::fuzz::require(range.length() >= 1 && range.length() <= fileLength, "a range's length is what it covers",
                       story);
  }
  std::vector<TWKByteRange> again;
  const std::string rewritten = headerOf(ranges);
  twk::fuzz::require(twk::parseByteRanges(rewritten, fileLength, again) == TWKRangeRequest::Part && again == ranges,
                     "the ranges written as a header read back as themselves", story + " -> " + rewritten);
  // Ranges are made from the header: a larger file gives at least as much of each.
  if (fileLength < UINT64_MAX) {
    twk::fuzz::require(
        twk::parseByteRanges(header, fileLength + 1, again) == TWKRangeRequest::Part && again.size() >= ranges.size(),
        "a longer file keeps every range", story);
  }
  return 0;
}

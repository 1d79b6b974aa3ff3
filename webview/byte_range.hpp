#pragma once
// The "Range" header of a request for parts of a file: one or more ranges of bytes.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

struct TWKByteRange {
  std::uint64_t first = 0;
  std::uint64_t last = 0;  // inclusive
  std::uint64_t length() const { return last - first + 1; }
  bool operator==(const TWKByteRange&) const = default;
};

enum class TWKRangeRequest { Whole, Part, Unsatisfiable };

// A request names at most this many ranges; one that names more gets the whole file.
inline constexpr std::size_t kMaximumByteRanges = 64;

namespace twk {

// What the header asks of a file of `fileLength` bytes, in the order asked. A header that
// is not a well-formed list of byte ranges is ignored: the whole file is sent. Ranges that
// start beyond the end are left out (none left: the request cannot be satisfied); one that
// ends beyond it is shortened to the end.
TWKRangeRequest parseByteRanges(std::optional<std::string_view> header, std::uint64_t fileLength,
                                std::vector<TWKByteRange>& ranges);

}  // namespace twk

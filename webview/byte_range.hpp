#pragma once
// The "Range" header of a request for part of a file: one range of bytes.
#include <cstdint>
#include <optional>
#include <string_view>

struct TWKByteRange {
  std::uint64_t first = 0;
  std::uint64_t last = 0;  // inclusive
  std::uint64_t length() const { return last - first + 1; }
};

enum class TWKRangeRequest { Whole, Part, Unsatisfiable };

// What the header asks of a file of `fileLength` bytes. A header that is not one
// well-formed byte range (several ranges included) is ignored: the whole file is sent.
// A range that starts beyond the end cannot be satisfied; one that ends beyond it is
// shortened to the end.
TWKRangeRequest twkParseByteRange(std::optional<std::string_view> header, std::uint64_t fileLength,
                                  TWKByteRange& range);

/*
 * Compares dotted versions as lists of numbers, part by part, with the shorter list padded with
 * zeros.
 */
#include "platform/ui/device.hpp"

#include <algorithm>
#include <charconv>
#include <vector>

namespace twk {
namespace {

std::vector<unsigned long> versionParts(std::string_view text) {
  std::vector<unsigned long> parts;
  size_t at = 0;
  // `<=` gives a text ending in a dot a last part of 0; after the final part `at` is size + 1,
  // which ends the loop.
  while (at <= text.size()) {
    const size_t dot = std::min(text.find('.', at), text.size());
    unsigned long number = 0;
    // `number` stays 0 when the part starts with no digit; "4b" reads as 4.
    std::from_chars(text.data() + at, text.data() + dot, number);
    parts.push_back(number);
    at = dot + 1;
  }
  return parts;
}

}  // namespace

int compareVersions(std::string_view left, std::string_view right) {
  auto a = versionParts(left), b = versionParts(right);
  const size_t length = std::max(a.size(), b.size());
  a.resize(length, 0);
  b.resize(length, 0);
  for (size_t i = 0; i < length; ++i)
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  return 0;
}

}  // namespace twk

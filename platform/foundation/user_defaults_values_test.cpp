/*
 * Checks the four readers against one table of values, then checks that numbers survive the trip
 * through text. Each table row holds a value and the answer expected from every reader, so a
 * change to one conversion shows up beside the others.
 */
#include "platform/foundation/user_defaults_values.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace twk {
namespace {

struct Reading {
  Json value;
  bool asBool;
  std::int64_t asInteger;
  double asDouble;
  std::optional<std::string> asString;
};

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

// The readers may disagree on the same text, and the rows pin that down. "2.5e3" is 2 as an
// integer, which stops at the point, but 2500 as a double. ".5" is 0.5 as a double but false,
// since its truth comes from its integer value. "1e999" is 1 as an integer and 0 as a double.
TEST(UserDefaultsValues, EachKindReadsAsEveryType) {
  const Reading table[] = {
      {true, true, 1, 1.0, "1"},
      {false, false, 0, 0.0, "0"},
      {5, true, 5, 5.0, "5"},
      {0, false, 0, 0.0, "0"},
      {-3.7, true, -3, -3.7, "-3.7"},
      {0.1, true, 0, 0.1, "0.1"},
      {0.5, true, 0, 0.5, "0.5"},
      {2.0, true, 2, 2.0, "2"},
      {1e300, true, kMax, 1e300, "1e+300"},
      {18446744073709551615ull, true, kMax, 18446744073709551615.0, "18446744073709551615"},
      {"YES", true, 0, 0.0, "YES"},
      {"true", true, 0, 0.0, "true"},
      {"True", true, 0, 0.0, "True"},
      {"NO", false, 0, 0.0, "NO"},
      {"false", false, 0, 0.0, "false"},
      {"1", true, 1, 1.0, "1"},
      {"0", false, 0, 0.0, "0"},
      {"  42", true, 42, 42.0, "  42"},
      {"-42", true, -42, -42.0, "-42"},
      {"+7", true, 7, 7.0, "+7"},
      {"12abc", true, 12, 12.0, "12abc"},
      {"3.7", true, 3, 3.7, "3.7"},
      {"2.5e3", true, 2, 2500.0, "2.5e3"},
      {".5", false, 0, 0.5, ".5"},
      {"abc", false, 0, 0.0, "abc"},
      {"", false, 0, 0.0, ""},
      {"inf", false, 0, 0.0, "inf"},
      {"nan", false, 0, 0.0, "nan"},
      {"1e999", true, 1, 0.0, "1e999"},
      {"99999999999999999999", true, kMax, 1e20, "99999999999999999999"},
      {"-99999999999999999999", true, kMin, -1e20, "-99999999999999999999"},
      {"-9223372036854775808", true, kMin, -9223372036854775808.0, "-9223372036854775808"},
      {Json::array({1}), false, 0, 0.0, std::nullopt},
      {Json::object({{"a", 1}}), false, 0, 0.0, std::nullopt},
      {nullptr, false, 0, 0.0, std::nullopt},
      {Json::binary({1, 2}), false, 0, 0.0, std::nullopt},
  };
  for (const auto& row : table) {
    // Names the row in a failure message, since all rows share the same four checks.
    SCOPED_TRACE(row.value.is_binary() ? std::string("bytes") : row.value.dump());
    EXPECT_EQ(boolValue(row.value), row.asBool);
    EXPECT_EQ(integerValue(row.value), row.asInteger);
    EXPECT_DOUBLE_EQ(doubleValue(row.value), row.asDouble);
    EXPECT_EQ(stringValue(row.value), row.asString);
  }
}

TEST(UserDefaultsValues, NumbersConvertToTextAndBackExactly) {
  // These need many digits or lie at the edge: 0.1 + 0.2 is written as 0.30000000000000004, and
  // 5e-324 is the smallest positive double. Equality is exact here, without the tolerance used in
  // the table.
  for (double number : {0.1 + 0.2, -1.0 / 3.0, 6.02214076e23, 5e-324}) {
    const auto text = stringValue(Json(number));
    ASSERT_TRUE(text);
    EXPECT_EQ(doubleValue(Json(*text)), number) << *text;
  }
  // The magnitude of `kMin` is one more than `kMax`, so its text reads back only if the digits are
  // accumulated as negative.
  for (std::int64_t number : {kMin, kMax, std::int64_t{-1}}) {
    EXPECT_EQ(integerValue(Json(*stringValue(Json(number)))), number);
  }
}

}  // namespace
}  // namespace twk

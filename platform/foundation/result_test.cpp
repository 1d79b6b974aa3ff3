#include "platform/foundation/result.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct Refusal {
  std::string cause;
};

twk::Result<std::unique_ptr<int>, Refusal> parse(const std::string& text, int& calls) {
  ++calls;
  if (text.empty()) return Refusal{"empty: " + text};
  return std::make_unique<int>(std::stoi(text));
}

twk::Result<void, Refusal> check(bool fine) {
  if (!fine) return Refusal{"not fine"};
  return {};
}

// Two steps, the first's value used by the second, each failure ending the sum.
twk::Result<int, Refusal> sum(const std::string& first, const std::string& second, bool fine, int& calls,
                              std::vector<std::string>& reached) {
  std::unique_ptr<int> a = TWK_TRY(parse(first, calls));
  reached.push_back("first");
  TWK_TRY(check(fine));
  reached.push_back("checked");
  const int b = *TWK_TRY(parse(second, calls));
  reached.push_back("second");
  return *a + b;
}

TEST(ResultTry, YieldsTheValueOrHandsTheErrorOnUnchanged) {
  struct Case {
    std::string first, second;
    bool fine;
    bool ok;
    int value;
    std::string cause;
    std::vector<std::string> reached;
    int calls;
  };
  const std::vector<Case> cases = {
      {"2", "40", true, true, 42, "", {"first", "checked", "second"}, 2},
      {"", "40", true, false, 0, "empty: ", {}, 1},
      {"2", "40", false, false, 0, "not fine", {"first"}, 1},
      {"2", "", true, false, 0, "empty: ", {"first", "checked"}, 2},
  };
  for (const auto& c : cases) {
    int calls = 0;
    std::vector<std::string> reached;
    const auto result = sum(c.first, c.second, c.fine, calls, reached);
    ASSERT_EQ(result.ok(), c.ok) << c.first << "+" << c.second;
    if (c.ok) {
      EXPECT_EQ(result.value(), c.value);
    } else {
      EXPECT_EQ(result.error().cause, c.cause);
    }
    EXPECT_EQ(reached, c.reached) << "nothing after a failure runs";
    EXPECT_EQ(calls, c.calls) << "each expression is evaluated once";
  }
}

TEST(ResultTry, ASuccessEqualsItsValueOnly) {
  const twk::Result<int, Refusal> seven = 7;
  const twk::Result<int, Refusal> refused = Refusal{"no"};
  EXPECT_TRUE(seven == 7);
  EXPECT_FALSE(seven == 8);
  EXPECT_FALSE(refused == 0);
}

TEST(ResultTry, AFailureGivesTheFallbackInPlaceOfAValue) {
  twk::Result<std::string, Refusal> text = std::string("kept");
  const twk::Result<std::string, Refusal> refused = Refusal{"no"};
  EXPECT_EQ(refused.valueOr("fallback"), "fallback");
  EXPECT_EQ(text.valueOr("fallback"), "kept");
  EXPECT_EQ(std::move(text).valueOr("fallback"), "kept");
}

}  // namespace

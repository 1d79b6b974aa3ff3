#include "platform/foundation/json.hpp"

#include "platform/foundation/log.hpp"

#include <gtest/gtest.h>

#include <cmath>

TEST(JsonHelpers, ArrayIsCompactDictionaryIsPretty) {
  EXPECT_EQ(*twk_JSONString(Json::array({1, "a", Json::object({{"k", true}})})), R"([1,"a",{"k":true}])");
  auto pretty = twk_JSONStringPretty(Json::object({{"a", 1}, {"b", 2}}));
  ASSERT_TRUE(pretty);
  EXPECT_NE(pretty->find('\n'), std::string::npos);
  // Parsing the text back compares the value only, so the exact indentation stays free to change.
  EXPECT_EQ(Json::parse(*pretty), Json::object({{"a", 1}, {"b", 2}}));
}

TEST(JsonHelpers, ValuesJsonCannotCarryFailWithTheirLogLine) {
  twk::LogCapture log;
  EXPECT_FALSE(twk_JSONString(Json::array({std::nan("")})));
  // The infinity sits one level down, so this passes only when the check looks inside nested
  // containers.
  EXPECT_FALSE(twk_JSONString(Json::array({Json::object({{"x", INFINITY}})})));
  EXPECT_FALSE(twk_JSONString(Json::array({Json::binary({1, 2})})));
  EXPECT_FALSE(twk_JSONStringPretty(Json::object({{"x", -INFINITY}})));
  auto lines = log.lines();
  ASSERT_EQ(lines.size(), 4u);
  // `rfind` with position 0 can only match at the start, so a result of 0 means the line begins
  // with this text.
  EXPECT_EQ(lines[0].rfind("NSArray JSONString error: ", 0), 0u);
  EXPECT_EQ(lines[3].rfind("NSDictionary JSONString error: ", 0), 0u);
}

TEST(JsonHelpers, ObjectNeedsContainerFragmentTakesAnyValue) {
  twk::LogCapture log;
  EXPECT_EQ(*twk_JSONObject(R"([1,{"a":null}])"), Json::parse(R"([1,{"a":null}])"));
  EXPECT_FALSE(twk_JSONObject("[1,2"));
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].rfind("NSString JSONObject error: ", 0), 0u);
  EXPECT_NE(log.lines()[0].find(", Malformed Data: [1,2"), std::string::npos);

  EXPECT_EQ(*twk_JSONFragment(R"("quoted")"), "quoted");
  EXPECT_EQ(*twk_JSONFragment("3"), 3);
  // The earlier line is cleared so that the count below covers the fragment decoder alone.
  log.clear();
  EXPECT_FALSE(twk_JSONFragment("{"));
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].find("Malformed Data"), std::string::npos);
}

TEST(JsonHelpers, QueueOperations) {
  Json queue = Json::array();
  EXPECT_FALSE(twk_dequeue(queue));
  EXPECT_TRUE(queue.empty());
  twk_enqueue(queue, "a");
  twk_enqueue(queue, "b");
  // Reading the head must not take it out: the dequeue after it still gets "a".
  EXPECT_EQ(*twk_queueHead(queue), "a");
  EXPECT_EQ(*twk_dequeue(queue), "a");
  EXPECT_EQ(queue, Json::array({"b"}));
  EXPECT_EQ(*twk_pop(queue), "b");
  EXPECT_FALSE(twk_queueHead(queue));
}

namespace {

// A depth of 2 around "1" gives "[[1]]".
std::string nestedArrays(size_t depth, const std::string& inside = "") {
  return std::string(depth, '[') + inside + std::string(depth, ']');
}

// A depth of 2 gives {"a":{"a":1}}.
std::string nestedObjects(size_t depth) {
  std::string text;
  for (size_t i = 0; i < depth; ++i) text += R"({"a":)";
  return text + "1" + std::string(depth, '}');
}

}  // namespace

// What a hostile page can put in a message or a batch text, and what each decoder makes
// of it. Every refusal leaves its log line.
TEST(JsonDecoding, HostileTexts) {
  const std::string replacement = "\xEF\xBF\xBD";
  const struct {
    std::string text;
    std::optional<Json> value;  // nothing: refused
    const char* reason = "";
  } cases[] = {
      // A lone UTF-16 surrogate reads as the replacement character; pairs stay pairs.
      {R"(["\ud800"])", Json::array({replacement})},
      {R"(["\uDC00x"])", Json::array({replacement + "x"})},
      {R"(["\ud800\ud800", "\ud800\"", {"\udfff": 1}])",
       Json::array({replacement + replacement, replacement + "\"", Json::object({{replacement, 1}})})},
      {R"(["\ud83d\ude00", "\ud83d\ude00\ud800"])",
       Json::array({"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80" + replacement})},
      // An escaped backslash before "ud800" is no escape of a surrogate.
      {R"(["\\ud800", "\\\ud800"])", Json::array({"\\ud800", "\\" + replacement})},
      // Numbers a double cannot hold have no value to answer with.
      {"[1e999]", std::nullopt, "number overflow"},
      {R"(["cb", "S", "a", [-1e999]])", std::nullopt, "number overflow"},
      {"[1e308, 99999999999999999999]", Json::array({1e308, 1e20})},
      // Nesting: as deep as the limit reads, one level more is refused.
      {nestedArrays(twk::kMaximumNestingDepth), Json::parse(nestedArrays(twk::kMaximumNestingDepth))},
      {nestedArrays(twk::kMaximumNestingDepth + 1), std::nullopt, "nested deeper than 512"},
      {R"(["cb", "Console", "logLevel", )" + nestedArrays(50'000, "1") + "]", std::nullopt, "nested deeper than"},
      {nestedObjects(100'000), std::nullopt, "nested deeper than"},
      // A NUL ends no text: what follows it is not left unread.
      {std::string("[1]\0[2]", 7), std::nullopt, "NUL character at byte 4"},
      {std::string("{\"a\": 1}\0", 9), std::nullopt, "NUL character at byte 9"},
      {std::string("[\"a\0\"]", 6), std::nullopt, "NUL character at byte 4"},
  };
  for (const auto& c : cases) {
    const std::string shown = c.text.substr(0, 60);
    twk::LogCapture log;
    auto object = twk_JSONObject(c.text);
    auto fragment = twk_JSONFragment(c.text);
    EXPECT_EQ(object, c.value) << shown;
    EXPECT_EQ(fragment, c.value) << shown;
    if (c.value) {
      EXPECT_TRUE(log.lines().empty()) << shown;
      continue;
    }
    ASSERT_EQ(log.lines().size(), 2u) << shown;
    EXPECT_NE(log.lines()[0].find(c.reason), std::string::npos) << log.lines()[0].substr(0, 200);
    EXPECT_NE(log.lines()[0].find(", Malformed Data: "), std::string::npos) << shown;
    EXPECT_EQ(log.lines()[1].rfind("NSString JSONObject error: ", 0), 0u) << shown;
    EXPECT_NE(log.lines()[1].find(c.reason), std::string::npos) << log.lines()[1];
  }
}

#include "host/plugin_result.hpp"

#include "platform/foundation/log.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The fallback is not valid JSON, so a refused message cannot be mistaken for an encoded one.
std::string json(const TWKPluginResult::Ptr& result) { return result->argumentsAsJSON().value_or("<nothing>"); }

}  // namespace

TEST(PluginResultMessage, EncodesAsTheJsonTextOfTheMessageAlone) {
  struct Case {
    const char* what;
    TWKPluginResult::Ptr result;
    std::string expected;
  };
  // The two 64-bit rows use the lowest signed and the highest unsigned value, which would come out
  // changed if they passed through a double or a narrower integer.
  const Case cases[] = {
      {"no message", TWKPluginResult::resultWithStatus(TWKCommandStatusOK), "null"},
      {"string with quote", TWKPluginResult::resultWithStatusMessageAsString(1, "a\"b"), R"("a\"b")"},
      {"string with newline and unicode", TWKPluginResult::resultWithStatusMessageAsString(1, "x\n\u00e9"),
       "\"x\\n\u00e9\""},
      {"bool", TWKPluginResult::resultWithStatusMessageAsBool(1, true), "true"},
      {"int", TWKPluginResult::resultWithStatusMessageAsInt(1, -5), "-5"},
      {"64-bit int", TWKPluginResult::resultWithStatusMessageAsNSInteger(1, std::numeric_limits<std::int64_t>::min()),
       "-9223372036854775808"},
      {"64-bit unsigned", TWKPluginResult::resultWithStatusMessageAsNSUInteger(1, 18446744073709551615ull),
       "18446744073709551615"},
      {"double", TWKPluginResult::resultWithStatusMessageAsDouble(1, 0.5), "0.5"},
      {"array", TWKPluginResult::resultWithStatusMessageAsArray(1, Json::array({1, "two", nullptr})),
       R"([1,"two",null])"},
      {"dictionary", TWKPluginResult::resultWithStatusMessageAsDictionary(1, Json::object({{"k", Json::array()}})),
       R"({"k":[]})"},
      {"error object", TWKPluginResult::resultWithStatusMessageToErrorObject(TWKCommandStatusError, 5),
       R"({"code":5})"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(json(c.result), c.expected) << c.what;
    // No factory used here turns the callback flag on; keeping the callback has to be asked for.
    EXPECT_FALSE(c.result->keepCallback()) << c.what;
  }
}

TEST(PluginResultMessage, ByteBufferBecomesOneLineOfPaddedBase64) {
  // The bytes 68 69 FF split into the six-bit values 26, 6, 39 and 63, which read "aGn/". The
  // slash also pins the standard alphabet, as the URL-safe one would give an underscore.
  auto result = TWKPluginResult::resultWithStatusMessageAsArrayBuffer(1, Bytes({'h', 'i', 0xff}));
  EXPECT_EQ(*result->message(), Json::parse(R"({"TWKType":"ArrayBuffer","data":"aGn/"})"));

  // Long enough that a line-wrapping encoder would break it.
  Bytes large(std::vector<std::uint8_t>(100, 0xAB));
  // get makes a copy, which is needed because the temporary result, and the message inside it, are
  // gone after this statement.
  auto text = TWKPluginResult::resultWithStatusMessageAsArrayBuffer(1, large)->message()->at("data").get<std::string>();
  EXPECT_EQ(text.find('\n'), std::string::npos);
  // 100 bytes are 33 groups of three and one byte over, so 34 groups of four characters: 136.
  EXPECT_EQ(text.size(), 136u);
  // The last byte, 0xAB, stands alone: its bits give the values 42 and 48, "qw", and two padding
  // signs fill the group.
  EXPECT_EQ(text.substr(text.size() - 4), "qw==");

  // An empty buffer is still a byte-buffer message with its "data" key, not an answer without a
  // message.
  EXPECT_EQ(TWKPluginResult::resultWithStatusMessageAsArrayBuffer(1, Bytes())->message()->at("data"), "");
  EXPECT_EQ(json(TWKPluginResult::resultWithStatusMessageAsArrayBuffer(1, Bytes({1}))),
            R"({"TWKType":"ArrayBuffer","data":"AQ=="})");
}

TEST(PluginResultMessage, MultipartConvertsOnlyTopLevelByteBuffers) {
  // A byte buffer one level down, inside an array, to show that the conversion does not go deeper
  // than the parts themselves.
  const Json nested = Json::array({Json::binary({1})});
  auto result = TWKPluginResult::resultWithStatusMessageAsMultipart(
      1, Json::array({"text", Json::binary({1, 2, 3}), 42, nested}));
  const Json& message = *result->message();
  EXPECT_EQ(message["TWKType"], "MultiPart");
  // Stops the test here if parts are missing, since the lines below index the array without a
  // check.
  ASSERT_EQ(message["messages"].size(), 4u);
  EXPECT_EQ(message["messages"][0], "text");
  EXPECT_EQ(message["messages"][1], Json::parse(R"({"TWKType":"ArrayBuffer","data":"AQID"})"));
  EXPECT_EQ(message["messages"][2], 42);
  // Left as it stands, so this message cannot be written as JSON data.
  EXPECT_EQ(message["messages"][3], nested);
}

// The three values are a bare NaN, an infinity inside a dictionary and raw bytes inside an array,
// so the check has to look into containers too.
TEST(PluginResultMessage, ValueJsonCannotCarryGivesNothingAndALogLine) {
  twk::LogCapture log;
  EXPECT_FALSE(TWKPluginResult::resultWithStatusMessageAsDouble(1, std::nan(""))->argumentsAsJSON());
  EXPECT_FALSE(TWKPluginResult::resultWithStatusMessageAsDictionary(
                   1, Json::object({{"x", std::numeric_limits<double>::infinity()}}))
                   ->argumentsAsJSON());
  EXPECT_FALSE(TWKPluginResult::resultWithStatusMessageAsArray(1, Json::array({Json::binary({1})}))->argumentsAsJSON());
  // One line for each refused message, none lost and none doubled.
  ASSERT_EQ(log.lines().size(), 3u);
  // rfind with position 0 can match only at the start, so this tests the prefix and leaves the
  // reason after it open.
  for (const auto& line : log.lines()) EXPECT_EQ(line.rfind("NSArray JSONString error: ", 0), 0u) << line;
}

TEST(PluginResultMessage, AnOrderedDictionaryKeepsItsOrderForThePageAndReadsAsTheSameDictionary) {
  const auto result = TWKPluginResult::resultWithStatusMessageAsOrderedDictionary(
      1, nlohmann::ordered_json{{"zeta", 1}, {"alpha", {{"y", 2}, {"b", 3}}}});
  ASSERT_TRUE(result->orderedMessageText());
  EXPECT_EQ(*result->orderedMessageText(), R"({"zeta":1,"alpha":{"y":2,"b":3}})");
  EXPECT_EQ(result->message(), (Json{{"alpha", {{"b", 3}, {"y", 2}}}, {"zeta", 1}}));

  // One JSON cannot carry has no text for the page, and answers as any such message does.
  twk::LogCapture log;
  const auto infinite = TWKPluginResult::resultWithStatusMessageAsOrderedDictionary(
      1, nlohmann::ordered_json{{"x", std::numeric_limits<double>::infinity()}});
  EXPECT_FALSE(infinite->orderedMessageText());
  EXPECT_FALSE(infinite->messageIsEncodable());
}

TEST(PluginResult, KeepCallbackAndAssociatedObjectAreSettable) {
  auto result = TWKPluginResult::resultWithStatusMessageAsString(TWKCommandStatusOK, "ok");
  // Both setters write the same flag, so the second call undoes the first.
  result->setKeepCallbackAsBool(true);
  EXPECT_TRUE(result->keepCallback());
  result->setKeepCallback(false);
  EXPECT_FALSE(result->keepCallback());
  // Stored as a std::string on purpose: any_cast asks for the exact type, and a bare literal would
  // be held as a const char*.
  result->setAssociatedObject(std::string("native"));
  EXPECT_EQ(std::any_cast<std::string>(result->associatedObject()), "native");
  // Never part of what the page receives.
  EXPECT_EQ(json(result), R"("ok")");

  TWKPluginResult plain;
  EXPECT_EQ(plain.status(), TWKCommandStatusNoResult);
  EXPECT_FALSE(plain.message());
  // The message is absent, yet the text is "null", so the page side still gets valid JSON.
  EXPECT_EQ(plain.argumentsAsJSON(), "null");
}

TEST(PluginResult, StatusTextsFollowTheStatusCodes) {
  const auto& texts = TWKPluginResult::statusMessages();
  // Checked before the lookups below, which index the list without a range check.
  ASSERT_EQ(texts.size(), 10u);
  EXPECT_EQ(texts[TWKCommandStatusNoResult], "No result");
  EXPECT_EQ(texts[TWKCommandStatusMalformedUrl], "Malformed url");
  EXPECT_EQ(texts[TWKCommandStatusJSONError], "JSON error");
  EXPECT_EQ(texts[TWKCommandStatusError], "Error");
}

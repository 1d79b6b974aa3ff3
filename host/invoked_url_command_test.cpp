/*
 * Checks how commands are built from JSON entries and how their arguments are read back. Entries
 * go through commandFromJson, often by way of commandWithArguments, which fixes the other three
 * elements so that a case varies the arguments alone; one check calls the constructor directly.
 * Together the tests pin down one policy: odd input reads as absent, empty or the default.
 */
#include "host/invoked_url_command.hpp"

#include <gtest/gtest.h>

namespace {

TWKInvokedUrlCommand commandWithArguments(const char* argumentsJson) {
  return TWKInvokedUrlCommand::commandFromJson(Json::array({"cb1", "Service", "action", Json::parse(argumentsJson)}));
}

}  // namespace

TEST(InvokedUrlCommand, ReadsTheFourElementsOfAnEntry) {
  auto command = TWKInvokedUrlCommand::commandFromJson(Json::parse(R"(["Dev12","Device","getInfo",[1,"a"]])"));
  EXPECT_EQ(command.callbackId(), "Dev12");
  EXPECT_EQ(command.className(), "Device");
  EXPECT_EQ(command.methodName(), "getInfo");
  EXPECT_EQ(command.arguments(), Json::parse(R"([1,"a"])"));

  // A JSON null is not a string, so the identifier is absent and not the text "null".
  EXPECT_FALSE(TWKInvokedUrlCommand::commandFromJson(Json::parse(R"([null,"S","a",[]])")).callbackId());
  // "INVALID" is the page asking for no answer; the delegate, not the command, decides that.
  EXPECT_EQ(TWKInvokedUrlCommand::commandFromJson(Json::parse(R"(["INVALID","S","a",[]])")).callbackId(), "INVALID");
}

TEST(InvokedUrlCommand, MissingOrMistypedElementsReadAsAbsent) {
  // With two elements, index 2 is out of range and there is no element 3 to move, so the action is
  // absent and the arguments become an empty array.
  auto shortEntry = TWKInvokedUrlCommand::commandFromJson(Json::parse(R"(["cb","Service"])"));
  EXPECT_EQ(shortEntry.className(), "Service");
  EXPECT_FALSE(shortEntry.methodName());
  EXPECT_EQ(shortEntry.arguments(), Json::array());

  auto notAnEntry = TWKInvokedUrlCommand::commandFromJson(Json::parse(R"({"a":1})"));
  EXPECT_FALSE(notAnEntry.callbackId());
  EXPECT_FALSE(notAnEntry.className());
  EXPECT_FALSE(notAnEntry.methodName());

  // Numbers are not turned into text: 7 gives no identifier, not "7".
  auto numbers = TWKInvokedUrlCommand::commandFromJson(Json::parse(R"([7,8,9,[]])"));
  EXPECT_FALSE(numbers.callbackId());
  EXPECT_FALSE(numbers.className());
  EXPECT_FALSE(numbers.methodName());
}

TEST(InvokedUrlCommand, ArgumentsThatAreNotAnArrayReadAsNone) {
  for (const char* arguments : {"null", "\"text\"", "5", R"({"0":"x"})"}) {
    // These entries do have four elements, so commandFromJson passes the odd value on and it is
    // the constructor that replaces it with an empty array.
    auto command = commandWithArguments(arguments);
    EXPECT_EQ(command.arguments(), Json::array()) << arguments;
    EXPECT_EQ(command.argumentAtIndex(0, Json("default")), Json("default")) << arguments;
  }
  // Calling the constructor directly shows that the rule does not depend on commandFromJson.
  TWKInvokedUrlCommand direct(Json("lone"), "cb", "S", "a");
  EXPECT_EQ(direct.arguments(), Json::array());
}

TEST(InvokedUrlCommand, TopLevelByteBufferArgumentsAreDecoded) {
  // "AQID" is the bytes 1, 2, 3.
  auto command = commandWithArguments(R"([1, {"TWKType":"ArrayBuffer","data":"AQID"}])");
  EXPECT_EQ(command.arguments()[0], 1);
  // Stops the test here if decoding did not happen, since get_binary throws on a value that is not
  // binary.
  ASSERT_TRUE(command.arguments()[1].is_binary());
  EXPECT_EQ(command.arguments()[1].get_binary(), Bytes({1, 2, 3}));
  EXPECT_EQ(command.argumentAtIndex(1, std::nullopt, TWKArgumentClass::Data)->get_binary(), Bytes({1, 2, 3}));

  auto empty = commandWithArguments(R"([{"TWKType":"ArrayBuffer","data":""}])");
  ASSERT_TRUE(empty.arguments()[0].is_binary());
  EXPECT_TRUE(empty.arguments()[0].get_binary().empty());
}

TEST(InvokedUrlCommand, ByteBufferFormsThatDoNotQualifyStayDictionaries) {
  const char* untouched[] = {
      R"([[{"TWKType":"ArrayBuffer","data":"AQID"}]])",          // nested in an array
      R"([{"inner":{"TWKType":"ArrayBuffer","data":"AQID"}}])",  // nested in a dictionary
      R"([{"TWKType":"ArrayBuffer"}])",                          // no data
      R"([{"TWKType":"ArrayBuffer","data":"not base64!"}])",     // invalid Base64
      R"([{"TWKType":"ArrayBuffer","data":"AQI"}])",             // wrong length
      R"([{"TWKType":"ArrayBuffer","data":7}])",                 // data not a text
      R"([{"TWKType":"MultiPart","data":"AQID"}])",              // another type
      R"([{"TWKType":1,"data":"AQID"}])",
  };
  for (const char* arguments : untouched) {
    // Comparing with a fresh parse of the same text also catches a partial change, such as a key
    // added to the dictionary.
    EXPECT_EQ(commandWithArguments(arguments).arguments(), Json::parse(arguments)) << arguments;
  }
}

TEST(InvokedUrlCommand, ArgumentReadersFallBackToTheDefault) {
  // Valid indices run from 0 to 5, so 6 in the table below is the first one past the end.
  auto command = commandWithArguments(R"([3, null, "x", true, [1], {"k":1}])");
  const Json fallback = "fallback";
  struct Case {
    size_t index;
    // Empty selects the overload without a class, so the value's kind is not checked.
    std::optional<TWKArgumentClass> wanted;
    std::optional<Json> expected;
  };
  const Case cases[] = {
      {5, std::nullopt, Json::object({{"k", 1}})},
      {6, std::nullopt, fallback},  // beyond the end
      {60, TWKArgumentClass::String, fallback},
      {1, std::nullopt, fallback},  // null
      {1, TWKArgumentClass::String, fallback},
      {0, TWKArgumentClass::String, fallback},  // wrong kind
      {2, TWKArgumentClass::String, Json("x")},
      {0, TWKArgumentClass::Number, Json(3)},
      {3, TWKArgumentClass::Number, Json(true)},  // booleans are numbers to the page's readers
      {0, TWKArgumentClass::Boolean, fallback},
      {3, TWKArgumentClass::Boolean, Json(true)},
      {4, TWKArgumentClass::Array, Json::array({1})},
      {5, TWKArgumentClass::Array, fallback},
      {5, TWKArgumentClass::Dictionary, Json::object({{"k", 1}})},
      {2, TWKArgumentClass::Data, fallback},
  };
  for (const auto& c : cases) {
    auto value =
        c.wanted ? command.argumentAtIndex(c.index, fallback, *c.wanted) : command.argumentAtIndex(c.index, fallback);
    EXPECT_EQ(value, c.expected) << "index " << c.index;
  }
  // Without a default, a null or missing argument is absent (not a JSON null).
  EXPECT_FALSE(command.argumentAtIndex(1));
  EXPECT_FALSE(command.argumentAtIndex(9));
  EXPECT_EQ(command.argumentAtIndex(2), Json("x"));
  // Index 0 holds 3, which is not a string, and with no default the mismatch reads as absent.
  EXPECT_FALSE(command.argumentAtIndex(0, std::nullopt, TWKArgumentClass::String));
}

#include "platform/foundation/json.hpp"

#include "platform/foundation/log.hpp"

#include <gtest/gtest.h>

#include <cmath>

TEST(JsonHelpers, ArrayIsCompactDictionaryIsPretty) {
  EXPECT_EQ(*twk_JSONString(Json::array({1, "a", Json::object({{"k", true}})})), R"([1,"a",{"k":true}])");
  auto pretty = twk_JSONStringPretty(Json::object({{"a", 1}, {"b", 2}}));
  ASSERT_TRUE(pretty);
  EXPECT_NE(pretty->find('\n'), std::string::npos);
  EXPECT_EQ(Json::parse(*pretty), Json::object({{"a", 1}, {"b", 2}}));
}

TEST(JsonHelpers, ValuesJsonCannotCarryFailWithTheirLogLine) {
  twk::LogCapture log;
  EXPECT_FALSE(twk_JSONString(Json::array({std::nan("")})));
  EXPECT_FALSE(twk_JSONString(Json::array({Json::object({{"x", INFINITY}})})));
  EXPECT_FALSE(twk_JSONString(Json::array({Json::binary({1, 2})})));
  EXPECT_FALSE(twk_JSONStringPretty(Json::object({{"x", -INFINITY}})));
  auto lines = log.lines();
  ASSERT_EQ(lines.size(), 4u);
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
  EXPECT_EQ(*twk_queueHead(queue), "a");
  EXPECT_EQ(*twk_dequeue(queue), "a");
  EXPECT_EQ(queue, Json::array({"b"}));
  EXPECT_EQ(*twk_pop(queue), "b");
  EXPECT_FALSE(twk_queueHead(queue));
}

#include "platform/gtk/content_rule_list.hpp"

#include "platform/foundation/json.hpp"

#include <gtest/gtest.h>

namespace {

TEST(ContentRuleList, EachRestrictionBlocksItsSchemeUnlessTheFrameURLStartsWithAnAllowedPrefixTakenLiterally) {
  EXPECT_EQ(twk::contentRuleListOf({}), "");
  const auto rules =
      twk::decodeJson(twk::contentRuleListOf({{"twkfile", {"app://", "file:///home/a.b+c/(x)/www/"}}, {"other", {}}}));
  ASSERT_TRUE(rules);
  EXPECT_EQ(*rules, Json::parse(R"([
    {"trigger": {"url-filter": "^twkfile:",
                 "unless-frame-url": ["^app:\\/\\/", "^file:\\/\\/\\/home\\/a\\.b\\+c\\/\\(x\\)\\/www\\/"]},
     "action": {"type": "block"}},
    {"trigger": {"url-filter": "^other:"}, "action": {"type": "block"}}
  ])"));
}

}  // namespace

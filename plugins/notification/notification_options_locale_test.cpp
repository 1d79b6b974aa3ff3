// The toolkit adopts the user's locale at start: numbers the page sends as texts still
// read with a decimal point.
#include "platform/foundation/comma_decimal_locale_testing.hpp"
#include "plugins/notification/notification_options.hpp"

#include <gtest/gtest.h>

#include <variant>

namespace {

TEST(RMDNotificationOptions, NumbersInTextsReadWithAPointUnderACommaDecimalLocale) {
  twk::testing::CommaDecimalLocale commaDecimal;
  if (!commaDecimal.active()) GTEST_SKIP() << twk::testing::CommaDecimalLocale::kMissing;
  const auto region = RMDNotificationOptions(Json::parse(R"({"id": 4, "trigger": {"type": "location",
      "center": ["52.52", "13.405"], "radius": "50.5", "notifyOnEntry": true}})"))
                          .trigger();
  EXPECT_EQ(region, twk::NotificationTrigger(twk::LocationTrigger{{52.52, 13.405, 50.5, "4", true, false}, true}));
  const auto interval =
      RMDNotificationOptions(Json::parse(R"({"trigger": {"in": "1.5", "unit": "second"}})")).trigger();
  ASSERT_TRUE(std::holds_alternative<twk::TimeIntervalTrigger>(interval));
  EXPECT_EQ(std::get<twk::TimeIntervalTrigger>(interval).timeInterval, 1.5);
}

}  // namespace

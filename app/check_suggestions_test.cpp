#include "app/check_suggestions.hpp"

#include <gtest/gtest.h>

TEST(CheckSuggestions, EditDistanceIgnoresLetterCase) {
  EXPECT_EQ(nameDistance("TWKDevice", "twkdevice"), 0u);
  EXPECT_EQ(nameDistance("TWKDevise", "TWKDevice"), 1u);
  EXPECT_EQ(nameDistance("", "abc"), 3u);
  EXPECT_EQ(nameDistance("kitten", "sitting"), 3u);
}

TEST(CheckSuggestions, OffersTheNearestNamesCloseEnoughToBeASlip) {
  const std::vector<std::string> classes{"TWKDevice", "TWKNotification", "RMDLocalNotification", "TWKFile",
                                         "TWKLogger"};
  struct Case {
    const char* name;
    std::vector<std::string> expected;
  } cases[] = {
      {"TWKDevise", {"TWKDevice"}},
      {"twkfile", {"TWKFile"}},
      {"LocalNotification", {"RMDLocalNotification", "TWKNotification"}},
      {"Notification", {"TWKNotification", "RMDLocalNotification"}},
      {"Camera", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(nearestNames(c.name, classes), c.expected) << c.name;
  EXPECT_EQ(didYouMean("Notification", classes), "; did you mean \"TWKNotification\" or \"RMDLocalNotification\"?");
  EXPECT_EQ(didYouMean("Camera", classes), "");
}

#include "app/delivery_now.hpp"

#include <gtest/gtest.h>

#include <map>

TEST(DeliveryNow, EveryPendingNotificationAClockFiresBecomesDueNowInItsPlace) {
  twk::NotificationStore store(":memory:");
  auto put = [&](const std::string& identifier, std::optional<double> next) {
    twk::NotificationRequest request;
    request.identifier = identifier;
    ASSERT_TRUE(store.putPending({request, next}).ok());
  };
  put("later", 5000);
  put("region", std::nullopt);
  put("overdue", 500);
  put("tomorrow", 90000);

  EXPECT_EQ(makePendingDueNow(store, 1000), 2u);
  std::map<std::string, double> due;
  for (const auto& entry : store.pendingDueBy(1000)) due[entry.request.identifier] = *entry.nextFireDate;
  // What was overdue keeps its date.
  EXPECT_EQ(due, (std::map<std::string, double>{{"later", 1000}, {"overdue", 500}, {"tomorrow", 1000}}));
  EXPECT_EQ(store.pendingWithoutDate().size(), 1u);
}

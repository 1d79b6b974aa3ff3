/*
 * Checks whom a posted notification reaches: observers filter by name and optionally by sender,
 * and stop being called once their observation ends. Each test keeps the returned observations in
 * variables, because the registration lasts only as long as they do.
 */
#include "platform/foundation/notification_center.hpp"

#include <gtest/gtest.h>

using twk::Notification;
using twk::NotificationCenter;

TEST(NotificationCenter, DeliversByNameAndSenderFilterInOrder) {
  NotificationCenter center;
  int a = 0, b = 0;
  std::vector<std::string> seen;
  auto any = center.addObserver(
      "N", nullptr, [&](const Notification& n) { seen.push_back("any:" + std::any_cast<std::string>(n.object)); });
  auto onlyA = center.addObserver("N", &a, [&](const Notification&) { seen.push_back("onlyA"); });
  auto other = center.addObserver("Other", nullptr, [&](const Notification&) { seen.push_back("other"); });

  center.post("N", &b, std::string("1"));
  center.post("N", &a, std::string("2"));
  // The post from b fails onlyA's sender filter and the one from a passes it; for that second post
  // the observers run in the order they were added.
  EXPECT_EQ(seen, (std::vector<std::string>{"any:1", "any:2", "onlyA"}));
}

TEST(NotificationCenter, EndingTheObservationRemovesIt) {
  NotificationCenter center;
  int calls = 0;
  {
    auto observation = center.addObserver("N", nullptr, [&](const Notification&) { ++calls; });
    center.post("N");
    EXPECT_EQ(center.observerCount("N"), 1u);
  }
  center.post("N");
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(center.observerCount("N"), 0u);
}

TEST(NotificationCenter, ObserverRemovedDuringPostIsSkipped) {
  NotificationCenter center;
  int second = 0;
  // Declared before the first observer so that its callback can capture it, and filled afterwards
  // so that the removal happens before the second observer's turn.
  twk::Observation secondObservation;
  auto first = center.addObserver("N", nullptr, [&](const Notification&) { secondObservation.remove(); });
  secondObservation = center.addObserver("N", nullptr, [&](const Notification&) { ++second; });
  center.post("N");
  EXPECT_EQ(second, 0);
}

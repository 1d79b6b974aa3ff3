/*
 * Lets eight threads open the same two stores at once and write to both, then checks that no write
 * was lost. Each thread writes keys of its own and reads them straight back, and all of them also
 * overwrite one common key. After the join, the standard store is reopened and its contents are
 * counted and compared.
 */
#include "platform/foundation/user_defaults.hpp"
#include "platform/foundation/user_defaults_test_fixture.hpp"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace twk {
namespace {

TEST_F(UserDefaultsTest, ManyWriterThreadsLoseNothing) {
  constexpr int kThreads = 8;
  constexpr int kWrites = 60;
  std::vector<std::thread> threads;
  // Each thread touches only the element at its own index, so these vectors need no lock.
  std::vector<int> mismatches(kThreads, 0);
  std::vector<std::shared_ptr<UserDefaults>> seen(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &mismatches, &seen] {
      // Each thread asks for the store itself, so opening races too.
      auto defaults = UserDefaults::standardUserDefaults();
      auto suite = UserDefaults::initWithSuiteName("group.example.shared");
      seen[t] = defaults;
      for (int i = 0; i < kWrites; ++i) {
        const std::string key = "t" + std::to_string(t) + "-" + std::to_string(i);
        const bool written =
            defaults->setInteger(t * 1000 + i, key) && suite->setObject(key, key) && defaults->setInteger(t, "shared");
        if (!written || defaults->integerForKey(key) != t * 1000 + i) ++mismatches[t];
        if (suite->stringForKey(key) != key) ++mismatches[t];
      }
    });
  }
  for (auto& thread : threads) thread.join();

  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(mismatches[t], 0) << "thread " << t;
    EXPECT_EQ(seen[t], seen[0]);
  }
  // A handle left here would keep the old object alive, and reopening would be given that same
  // object again.
  seen.clear();
  auto defaults = reopenStandard();
  const Json all = defaults->dictionaryRepresentation();
  // 8 threads times 60 writes make 480 keys, plus the one named "shared": 481. The suite never
  // gets "shared" and holds 480.
  EXPECT_EQ(all.size(), kThreads * kWrites + 1u);
  for (int t = 0; t < kThreads; ++t) {
    for (int i = 0; i < kWrites; ++i) {
      EXPECT_EQ(defaults->integerForKey("t" + std::to_string(t) + "-" + std::to_string(i)), t * 1000 + i);
    }
  }
  // Which thread writes last is open, so any thread number from 0 to 7 is right.
  const auto shared = defaults->integerForKey("shared");
  EXPECT_TRUE(shared >= 0 && shared < kThreads);
  EXPECT_EQ(UserDefaults::initWithSuiteName("group.example.shared")->dictionaryRepresentation().size(),
            static_cast<size_t>(kThreads * kWrites));
}

}  // namespace
}  // namespace twk

/*
 * Counts the answers a completion gives when it is called through several copies, dropped
 * unanswered, or dropped after an answer.
 */
#include "platform/web/completion_once.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(CompletionOnce, FirstAnswerWinsAndLaterOnesAreIgnored) {
  std::vector<int> answers;
  twk::CompletionOnce<int> once([&](int value) { answers.push_back(value); }, std::tuple<int>(-1));
  auto copy = once;
  copy(7);
  once(8);
  EXPECT_TRUE(once.answered());
  EXPECT_EQ(answers, std::vector<int>{7});
}

TEST(CompletionOnce, DroppingEveryCopyUnansweredGivesTheFallbackOnce) {
  std::vector<std::string> answers;
  {
    twk::CompletionOnce<std::string> once([&](std::string value) { answers.push_back(value); },
                                          std::tuple<std::string>("cancelled"));
    auto copy = once;
    { auto another = copy; }
    // Only the innermost copy is gone; once and copy still share the state, whose destruction
    // gives the fallback.
    EXPECT_TRUE(answers.empty()) << "a copy still lives";
  }
  EXPECT_EQ(answers, std::vector<std::string>{"cancelled"});
}

TEST(CompletionOnce, AnsweredCompletionGivesNoFallbackWhenDropped) {
  int calls = 0;
  {
    twk::CompletionOnce<> once([&] { ++calls; }, std::tuple<>());
    once();
  }
  // A fallback on top of the answer would make this 2.
  EXPECT_EQ(calls, 1);
}

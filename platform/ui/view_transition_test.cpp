#include "platform/ui/view_transition.hpp"

#include "platform/headless/headless_run_loop.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

// What a backing hears of a view's transitions.
class TransitionLog : public twk::ViewBacking {
 public:
  void viewDidChange(twk::View& view, twk::ViewProperty property) override {
    if (property == twk::ViewProperty::Transition) seen.push_back(view.transition().has_value());
  }
  std::vector<bool> seen;
};

}  // namespace

TEST(ViewTransition, RunsOnTheClockAndTellsWhetherItFinished) {
  auto loop = twk::HeadlessRunLoop::install();
  auto view = std::make_shared<twk::View>();
  auto log = std::make_shared<TransitionLog>();
  view->setBacking(log);
  std::vector<bool> finished;
  // Moves the clock off its starting point, so progress must be measured from the transition's own
  // start.
  loop->advance(1);

  twk::transitionWithView(view, 0.5, twk::ViewTransitionStyle::FlipFromLeft,
                          [&](bool done) { finished.push_back(done); });
  ASSERT_TRUE(view->transition());
  EXPECT_EQ(view->transition()->style, twk::ViewTransitionStyle::FlipFromLeft);
  loop->advance(0.25);
  EXPECT_DOUBLE_EQ(view->transition()->progress(loop->now()), 0.5);
  // A second transition replaces the first, which ends unfinished at its own time.
  twk::transitionWithView(view, 0.5, twk::ViewTransitionStyle::CurlUp, [&](bool done) { finished.push_back(done); });
  // The first transition's 0.5 seconds are over here, while the second is only halfway.
  loop->advance(0.25);
  EXPECT_EQ(finished, (std::vector<bool>{false}));
  EXPECT_EQ(view->transition()->style, twk::ViewTransitionStyle::CurlUp);
  loop->advance(0.25);
  EXPECT_EQ(finished, (std::vector<bool>{false, true}));
  EXPECT_FALSE(view->transition());
  // Two starts but one end: the replaced transition clears nothing and so stays silent.
  EXPECT_EQ(log->seen, (std::vector<bool>{true, true, false}));

  // No time: over on the next turn.
  twk::transitionWithView(view, -1, twk::ViewTransitionStyle::CrossDissolve,
                          [&](bool done) { finished.push_back(done); });
  // The negative duration counts as 0, so the end is posted without a delay and the clock need not
  // move.
  loop->runUntilIdle();
  EXPECT_EQ(finished, (std::vector<bool>{false, true, true}));
  EXPECT_FALSE(view->transition());
}

TEST(ViewTransition, EndedEarlyTheViewShowsItsLiveContentAtOnceAndTheCompletionHearsItWasNotFinished) {
  auto loop = twk::HeadlessRunLoop::install();
  auto view = std::make_shared<twk::View>();
  auto log = std::make_shared<TransitionLog>();
  view->setBacking(log);
  std::vector<bool> finished;
  twk::transitionWithView(view, 0.5, twk::ViewTransitionStyle::CrossDissolve,
                          [&](bool done) { finished.push_back(done); });
  loop->advance(0.1);
  twk::endTransitionWithView(view);
  EXPECT_FALSE(view->transition());
  EXPECT_EQ(log->seen, (std::vector<bool>{true, false}));
  twk::endTransitionWithView(view);
  EXPECT_EQ(log->seen.size(), 2u) << "nothing more to end";
  loop->advance(0.4);
  EXPECT_EQ(finished, (std::vector<bool>{false}));
}

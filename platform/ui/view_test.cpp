/*
 * Checks the view tree, autoresizing, backing notifications, gesture recognizers and animations
 * through the public interface of the views. The tree tests compare whole subview lists, so order
 * counts as well as membership. The backing tests record the property named in each notification
 * and compare the sequence. The animation tests first install a headless run loop, then move its
 * clock by hand and read the presentation values, which trail the model values while an animation
 * runs.
 */
#include "platform/ui/view.hpp"

#include "platform/headless/headless_run_loop.hpp"
#include "platform/ui/animation.hpp"
#include "platform/ui/window.hpp"

#include <gtest/gtest.h>

using twk::Rect;
using twk::View;

namespace {

std::shared_ptr<View> makeView(Rect frame = {}) { return std::make_shared<View>(frame); }

class RecordingBacking : public twk::ViewBacking {
 public:
  // Keeps order and repeats, so one notification too many shows up as well as a missing one.
  std::vector<twk::ViewProperty> changes;
  void viewDidChange(View&, twk::ViewProperty property) override { changes.push_back(property); }
};

}  // namespace

TEST(View, SubviewOrderAndMoves) {
  auto root = makeView(), a = makeView(), b = makeView(), c = makeView(), other = makeView();
  root->addSubview(a);
  root->addSubview(b);
  // Index 1 puts c between a and b.
  root->insertSubviewAtIndex(c, 1);
  EXPECT_EQ(root->subviews(), (std::vector<std::shared_ptr<View>>{a, c, b}));
  // The back is the start of the list and the front its end.
  root->sendSubviewToBack(b);
  root->bringSubviewToFront(a);
  EXPECT_EQ(root->subviews(), (std::vector<std::shared_ptr<View>>{b, c, a}));

  other->addSubview(c);  // moving takes it out of its old superview
  EXPECT_EQ(root->subviews(), (std::vector<std::shared_ptr<View>>{b, a}));
  EXPECT_EQ(c->superview(), other);
  a->removeFromSuperview();
  EXPECT_EQ(a->superview(), nullptr);
  EXPECT_EQ(root->subviews(), (std::vector<std::shared_ptr<View>>{b}));

  root->sendSubviewToBack(c);  // not its subview: nothing happens
  EXPECT_EQ(c->superview(), other);
}

TEST(View, RefusesToBecomeItsOwnAncestor) {
  auto root = makeView(), child = makeView(), grandchild = makeView();
  root->addSubview(child);
  child->addSubview(grandchild);
  // This call and the next would each close a loop in the tree, which a walk up the superviews
  // would never leave; both must change nothing.
  grandchild->addSubview(root);
  child->addSubview(child);
  EXPECT_EQ(root->superview(), nullptr);
  EXPECT_EQ(child->superview(), root);
  EXPECT_TRUE(grandchild->isDescendantOf(*root));
  EXPECT_FALSE(root->isDescendantOf(*grandchild));
}

TEST(View, FindsItsWindow) {
  auto window = std::make_shared<twk::Window>(Rect{{0, 0}, {100, 100}});
  auto view = makeView(), inner = makeView();
  view->addSubview(inner);
  EXPECT_EQ(inner->window(), nullptr);
  // inner joined view before view joined the window, so its window has to be found through its
  // ancestors.
  window->addSubview(view);
  EXPECT_EQ(inner->window(), window);
  EXPECT_EQ(window->window(), window);
}

TEST(View, AutoresizingFollowsTheMask) {
  auto root = makeView({{0, 0}, {100, 200}});
  auto fill = makeView({{10, 20}, {80, 160}});
  fill->setAutoresizingMask(twk::AutoresizingFlexibleWidth | twk::AutoresizingFlexibleHeight);
  auto pinnedBottomRight = makeView({{60, 150}, {30, 40}});
  pinnedBottomRight->setAutoresizingMask(twk::AutoresizingFlexibleLeftMargin | twk::AutoresizingFlexibleTopMargin);
  auto fixed = makeView({{5, 5}, {10, 10}});
  auto centred = makeView({{40, 0}, {20, 10}});  // equal side margins share the change evenly
  centred->setAutoresizingMask(twk::AutoresizingFlexibleLeftMargin | twk::AutoresizingFlexibleRightMargin);
  for (auto& v : {fill, pinnedBottomRight, fixed, centred}) root->addSubview(v);

  // The root grows by 200 in width and shrinks by 100 in height; the expected frames below follow
  // from these two differences.
  root->setFrame({{0, 0}, {300, 100}});
  // With fixed margins the size takes the whole difference: 80 + 200 = 280 and 160 - 100 = 60.
  EXPECT_EQ(fill->frame(), (Rect{{10, 20}, {280, 60}}));
  // The flexible left and top margins take the difference, so x is 60 + 200 = 260 and y is 150 -
  // 100 = 50, at an unchanged size.
  EXPECT_EQ(pinnedBottomRight->frame(), (Rect{{260, 50}, {30, 40}}));
  EXPECT_EQ(fixed->frame(), (Rect{{5, 5}, {10, 10}}));
  // Each side margin takes half of the 200, so x is 40 + 100 = 140.
  EXPECT_EQ(centred->frame(), (Rect{{140, 0}, {20, 10}}));
  EXPECT_EQ(root->bounds(), (Rect{{0, 0}, {300, 100}}));

  root->setAutoresizesSubviews(false);
  root->setFrame({{0, 0}, {10, 10}});
  EXPECT_EQ(fill->frame(), (Rect{{10, 20}, {280, 60}}));
}

TEST(View, TellsItsBackingOfEveryVisibleChange) {
  auto view = makeView();
  auto backing = std::make_shared<RecordingBacking>();
  view->setBacking(backing);
  view->setFrame({{0, 0}, {1, 1}});
  view->setHidden(true);
  // Setting the value it already has notifies nothing, so Hidden is expected only once below.
  view->setHidden(true);
  view->setAlpha(0.5);
  view->setBackgroundColor(twk::Color::white());
  view->addSubview(makeView());
  using P = twk::ViewProperty;
  EXPECT_EQ(backing->changes, (std::vector<P>{P::Frame, P::Hidden, P::Alpha, P::BackgroundColor, P::Subviews}));
}

TEST(View, GestureRecognizersBelongToOneViewAtATime) {
  auto first = makeView(), second = makeView();
  auto backing = std::make_shared<RecordingBacking>();
  first->setBacking(backing);
  int recognized = 0;
  auto longPress = std::make_shared<twk::LongPressGestureRecognizer>([&](twk::GestureRecognizer& recognizer) {
    // second is captured by reference and compared when the recognizer fires, which is after the
    // move.
    EXPECT_EQ(recognizer.view(), second);
    ++recognized;
  });
  first->addGestureRecognizer(longPress);
  first->addGestureRecognizer(longPress);  // already there: no second entry
  EXPECT_EQ(longPress->view(), first);
  EXPECT_EQ(first->gestureRecognizers().size(), 1u);

  second->addGestureRecognizer(longPress);
  EXPECT_TRUE(first->gestureRecognizers().empty());
  EXPECT_EQ(second->gestureRecognizers(), std::vector<std::shared_ptr<twk::GestureRecognizer>>{longPress});
  using P = twk::ViewProperty;
  // One entry for the first add and one for the move away; the repeated add tells the backing
  // nothing.
  EXPECT_EQ(backing->changes, (std::vector<P>{P::GestureRecognizers, P::GestureRecognizers}));
  longPress->recognize();
  EXPECT_EQ(recognized, 1);
}

TEST(View, AlphaIsClamped) {
  auto view = makeView();
  view->setAlpha(2);
  EXPECT_EQ(view->alpha(), 1);
  view->setAlpha(-1);
  EXPECT_EQ(view->alpha(), 0);
}

TEST(Animation, ValuesMoveOnTheVirtualClockAndTheCompletionComesAtTheEnd) {
  auto loop = twk::HeadlessRunLoop::install();
  auto view = makeView({{0, 0}, {100, 100}});
  std::vector<bool> completions;
  // The first number is the duration and the second the delay, so the shown values move between
  // 1.0 and 1.5 seconds from now.
  twk::animate(
      0.5, 1.0,
      [&] {
        view->setAlpha(0);
        view->setFrame({{100, 0}, {100, 100}});
      },
      [&](bool finished) { completions.push_back(finished); });
  EXPECT_EQ(view->alpha(), 0);  // the model changes at once
  EXPECT_EQ(view->presentationAlpha(), 1);
  loop->advance(1.0);  // the delay
  EXPECT_EQ(view->presentationAlpha(), 1);
  ASSERT_NE(view->animation(twk::ViewProperty::Alpha), nullptr);
  EXPECT_EQ(view->animation(twk::ViewProperty::Alpha)->duration, 0.5);
  // Half of the 0.5 seconds: alpha is midway from 1 to 0 and x midway from 0 to 100.
  loop->advance(0.25);
  EXPECT_DOUBLE_EQ(view->presentationAlpha(), 0.5);
  EXPECT_DOUBLE_EQ(view->presentationFrame().origin.x, 50);
  EXPECT_TRUE(completions.empty());
  loop->advance(0.25);
  EXPECT_EQ(view->presentationAlpha(), 0);
  EXPECT_EQ(view->animation(twk::ViewProperty::Alpha), nullptr);
  EXPECT_EQ(completions, std::vector<bool>{true});
}

TEST(Animation, AnInterruptedAnimationCompletesUnfinishedAndTheNextStartsWhereItWas) {
  auto loop = twk::HeadlessRunLoop::install();
  auto view = makeView();
  std::vector<std::string> completions;
  twk::animate(
      1.0, [&] { view->setAlpha(0); },
      [&](bool finished) { completions.push_back(finished ? "first done" : "first cut"); });
  loop->advance(0.5);
  // Starts from the 0.5 shown at this moment, not from the model's 0, so halfway to 1 it shows 0.5
  // + 0.5 * 0.5 = 0.75.
  twk::animate(
      1.0, [&] { view->setAlpha(1); },
      [&](bool finished) { completions.push_back(finished ? "second done" : "second cut"); });
  EXPECT_DOUBLE_EQ(view->presentationAlpha(), 0.5);
  loop->advance(0.5);
  EXPECT_DOUBLE_EQ(view->presentationAlpha(), 0.75);
  loop->advance(0.5);
  EXPECT_EQ(view->presentationAlpha(), 1);
  EXPECT_EQ(completions, (std::vector<std::string>{"first cut", "second done"}));
}

TEST(Animation, ZeroDurationChangesAtOnceAndCompletesOnTheNextTurn) {
  auto loop = twk::HeadlessRunLoop::install();
  auto view = makeView();
  bool completed = false;
  twk::animate(
      0, [&] { view->setAlpha(0.25); }, [&](bool finished) { completed = finished; });
  EXPECT_EQ(view->presentationAlpha(), 0.25);
  EXPECT_FALSE(completed);
  // Even without a duration the completion waits for the run loop, so code right after the animate
  // call runs before it.
  loop->runUntilIdle();
  EXPECT_TRUE(completed);
}

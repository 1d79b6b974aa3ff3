/*
 * Checks when a controller's view loads, lays out, appears and goes away, alone and as the root of
 * a window. A recording controller turns the life-cycle calls into strings in the order they
 * arrive, so that whole sequences can be compared. Where a test has set-up events to ignore, it
 * clears the list before the step it examines. Layouts posted to the headless run loop are carried
 * out by running it until idle.
 */
#include "platform/ui/view_controller.hpp"

#include "platform/headless/headless_run_loop.hpp"
#include "platform/headless/headless_ui_backend.hpp"
#include "platform/ui/window.hpp"

#include <gtest/gtest.h>

using twk::Rect;

namespace {

class RecordingController : public twk::ViewController {
 public:
  std::vector<std::string> events;
  void viewDidLoad() override { events.push_back("didLoad"); }
  void viewWillAppear(bool) override { events.push_back("willAppear"); }
  void viewDidAppear(bool) override { events.push_back("didAppear"); }
  void viewWillDisappear(bool) override { events.push_back("willDisappear"); }
  void viewDidDisappear(bool) override { events.push_back("didDisappear"); }
  void viewWillLayoutSubviews() override { events.push_back("willLayout"); }
  void viewDidLayoutSubviews() override { events.push_back("didLayout"); }
  void viewWillTransitionToSize(twk::Size size, const twk::TransitionCoordinator&) override {
    // Besides the new size this records the view's width at the moment of the call, which shows
    // whether the view had been resized already.
    events.push_back("willTransitionTo " + std::to_string(int(size.width)) + "x" + std::to_string(int(size.height)) +
                     " from " + std::to_string(int(view()->frame().size.width)));
  }
};

struct UITest : testing::Test {
  std::shared_ptr<twk::HeadlessRunLoop> loop = twk::HeadlessRunLoop::install();
  std::shared_ptr<twk::HeadlessUIBackend> backend = twk::HeadlessUIBackend::install();
};

}  // namespace

TEST_F(UITest, TheViewLoadsOnceOnFirstUseWithTheScreenBounds) {
  // Set before the first view() call, since `loadView` reads the bounds at that moment.
  backend->screen.bounds = {{0, 0}, {320, 480}};
  auto controller = std::make_shared<RecordingController>();
  EXPECT_FALSE(controller->isViewLoaded());
  auto view = controller->view();
  EXPECT_EQ(controller->view(), view);
  EXPECT_EQ(view->frame(), (Rect{{0, 0}, {320, 480}}));
  EXPECT_EQ(controller->events, std::vector<std::string>{"didLoad"});
}

TEST_F(UITest, AWindowShowsItsRootControllerThroughTheBackend) {
  auto window = std::make_shared<twk::Window>(Rect{{0, 0}, {200, 300}});
  auto controller = std::make_shared<RecordingController>();
  window->setRootViewController(controller);
  EXPECT_FALSE(controller->isViewLoaded());  // nothing loads before the window shows
  window->makeKeyAndVisible();
  loop->runUntilIdle();
  // The view is loaded and laid out before it appears. One layout pair stands for the whole
  // showing, even with the run loop emptied.
  EXPECT_EQ(controller->events,
            (std::vector<std::string>{"didLoad", "willLayout", "didLayout", "willAppear", "didAppear"}));
  EXPECT_EQ(controller->view()->frame(), (Rect{{0, 0}, {200, 300}}));
  EXPECT_EQ(controller->view()->superview(), window);
  EXPECT_EQ(backend->presentedWindows, std::vector<twk::Window*>{window.get()});
  EXPECT_TRUE(controller->isAppearing());

  controller->events.clear();
  window->makeKeyAndVisible();  // already visible: no second appearance
  window->close();
  // Had the second makeKeyAndVisible announced anything, it would stand ahead of these two events.
  EXPECT_EQ(controller->events, (std::vector<std::string>{"willDisappear", "didDisappear"}));
}

TEST_F(UITest, ReplacingTheRootOfAVisibleWindowSwapsTheAppearance) {
  auto window = std::make_shared<twk::Window>(Rect{{0, 0}, {200, 300}});
  auto first = std::make_shared<RecordingController>(), second = std::make_shared<RecordingController>();
  window->setRootViewController(first);
  window->makeKeyAndVisible();
  loop->runUntilIdle();
  first->events.clear();
  window->setRootViewController(second);
  loop->runUntilIdle();
  EXPECT_EQ(first->events, (std::vector<std::string>{"willDisappear", "didDisappear"}));
  // Here willAppear precedes didLoad, unlike the first showing of a window: this window is already
  // visible when the new root's view is first needed.
  EXPECT_EQ(second->events,
            (std::vector<std::string>{"willAppear", "didLoad", "willLayout", "didLayout", "didAppear"}));
  EXPECT_EQ(first->view()->superview(), nullptr);
}

TEST_F(UITest, ResizingTheWindowTellsTheRootBeforeTheViewsChange) {
  auto window = std::make_shared<twk::Window>(Rect{{0, 0}, {200, 300}});
  auto controller = std::make_shared<RecordingController>();
  window->setRootViewController(controller);
  window->makeKeyAndVisible();
  loop->runUntilIdle();
  controller->events.clear();
  window->transitionToSize({300, 200});
  // The "from 200" is the old width: the event arrives while the view still measures 200x300. No
  // loop run stands between the call and this check, so the layout is expected as part of the call
  // itself.
  EXPECT_EQ(controller->events,
            (std::vector<std::string>{"willTransitionTo 300x200 from 200", "willLayout", "didLayout"}));
  EXPECT_EQ(controller->view()->frame(), (Rect{{0, 0}, {300, 200}}));
}

TEST_F(UITest, AMemoryWarningReleasesOnlyAViewOffScreen) {
  auto offScreen = std::make_shared<RecordingController>();
  offScreen->view();
  offScreen->didReceiveMemoryWarning();
  EXPECT_FALSE(offScreen->isViewLoaded());
  offScreen->view();
  // The second didLoad comes from calling view() after the warning dropped the first view, which
  // was in no window.
  EXPECT_EQ(offScreen->events, (std::vector<std::string>{"didLoad", "didLoad"}));

  auto window = std::make_shared<twk::Window>(Rect{{0, 0}, {10, 10}});
  auto onScreen = std::make_shared<RecordingController>();
  window->setRootViewController(onScreen);
  window->makeKeyAndVisible();
  onScreen->didReceiveMemoryWarning();
  EXPECT_TRUE(onScreen->isViewLoaded());
}

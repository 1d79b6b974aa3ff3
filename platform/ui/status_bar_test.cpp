/*
 * Checks the status bar model on a headless backend: when it counts as hidden, what it announces,
 * where a tap goes and how far it reaches into views. The fixture shows a 640 by 480 key window
 * with a root controller and records two kinds of notifications by name. The tests then drive the
 * bar that belongs to the backend and compare frames, recorded names, scroll offsets or insets.
 */
#include "platform/ui/status_bar.hpp"

#include "platform/foundation/notification_center.hpp"
#include "platform/headless/headless_ui_backend.hpp"
#include "platform/ui/application.hpp"
#include "platform/ui/scroll_view.hpp"
#include "platform/ui/window.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct CountingDelegate : twk::ScrollViewDelegate {
  bool scrollViewShouldScrollToTop(twk::ScrollView&) override {
    ++asked;
    return allow;
  }
  int asked = 0;
  bool allow = true;
};

struct StatusBarModel : testing::Test {
  // The observers are added last, so `heard` begins with what a test does to the bar, not with the
  // set-up.
  StatusBarModel() {
    twk::Application::setShared(application);
    window->setRootViewController(std::make_shared<twk::ViewController>());
    window->makeKeyAndVisible();
    for (const char* name :
         {twk::StatusBarHiddenDidChangeNotification, twk::UIApplicationDidChangeStatusBarFrameNotification})
      observations.push_back(twk::NotificationCenter::defaultCenter().addObserver(
          name, nullptr, [this](const twk::Notification& n) { heard.push_back(n.name); }));
  }
  ~StatusBarModel() override { twk::Application::setShared(nullptr); }

  std::shared_ptr<twk::HeadlessUIBackend> backend = twk::HeadlessUIBackend::install();
  // Refers into `backend`, which is therefore declared first and outlives the reference.
  twk::StatusBar& bar = backend->statusBar();
  std::shared_ptr<twk::Application> application = std::make_shared<twk::Application>(nullptr);
  std::shared_ptr<twk::Window> window = std::make_shared<twk::Window>(twk::Rect{{0, 0}, {640, 480}});
  std::vector<twk::Observation> observations;
  std::vector<std::string> heard;
};

}  // namespace

TEST_F(StatusBarModel, FullScreenHidesTheBarWhateverTheApplicationAsked) {
  EXPECT_EQ(bar.frame(), (twk::Rect{{0, 0}, {640, twk::StatusBar::kHeight}}));
  bar.setWindowFullscreen(true);
  EXPECT_TRUE(bar.isHidden());
  EXPECT_EQ(bar.frame(), twk::Rect{});
  bar.setHidden(true);  // hidden already: no second change
  bar.setWindowFullscreen(false);
  EXPECT_TRUE(bar.isHidden());
  bar.setHidden(false);
  EXPECT_FALSE(bar.isHidden());
  // Four calls, two pairs: entering full screen and the last setHidden(false) each post one. The
  // two calls between post nothing, as the bar stays hidden, first for both reasons and then by
  // request alone.
  EXPECT_EQ(heard,
            (std::vector<std::string>{
                twk::StatusBarHiddenDidChangeNotification, twk::UIApplicationDidChangeStatusBarFrameNotification,
                twk::StatusBarHiddenDidChangeNotification, twk::UIApplicationDidChangeStatusBarFrameNotification}));
}

TEST_F(StatusBarModel, ATapGoesToTheOneVisibleScrollViewThatScrollsToTheTop) {
  auto delegate = std::make_shared<CountingDelegate>();
  auto first = std::make_shared<twk::ScrollView>(twk::Rect{{0, 0}, {640, 480}});
  first->setDelegate(delegate);
  first->setContentOffset({0, 300});
  window->rootViewController()->view()->addSubview(first);

  bar.tap();
  EXPECT_EQ(delegate->asked, 1);
  EXPECT_EQ(first->contentOffset(), (twk::Point{0, 0}));

  // Two candidates: the platform cannot tell which one is meant, and offers it to neither.
  auto second = std::make_shared<twk::ScrollView>(twk::Rect{{0, 0}, {640, 480}});
  // Both scroll views share the delegate, so a count still at 1 shows that neither was asked.
  second->setDelegate(delegate);
  window->rootViewController()->view()->addSubview(second);
  bar.tap();
  EXPECT_EQ(delegate->asked, 1);
  // Hidden or not scrolling to the top, it is no candidate.
  second->setHidden(true);
  // The first tap left the offset at 0; it is moved away again so that a refused scroll can be
  // told from a granted one.
  first->setContentOffset({0, 300});
  delegate->allow = false;
  bar.tap();
  EXPECT_EQ(delegate->asked, 2);
  EXPECT_EQ(first->contentOffset(), (twk::Point{0, 300}));  // the delegate refused
}

TEST_F(StatusBarModel, TheSafeAreaIsWhereTheVisibleBarReachesIntoAView) {
  auto root = window->rootViewController()->view();
  auto under = std::make_shared<twk::View>(twk::Rect{{0, 10}, {640, 100}});
  auto inner = std::make_shared<twk::View>(twk::Rect{{0, 4}, {640, 50}});
  auto below = std::make_shared<twk::View>(twk::Rect{{0, 30}, {640, 100}});
  root->addSubview(under);
  under->addSubview(inner);
  root->addSubview(below);
  EXPECT_EQ(twk::safeAreaTopInset(*root), twk::StatusBar::kHeight);
  // The bar ends at 24 and `under` starts at 10, which leaves 14. `inner` starts at 10 + 4 = 14 in
  // the window, which leaves 10. `below` starts at 30, past the bar, and gets 0 rather than -6.
  EXPECT_EQ(twk::safeAreaTopInset(*under), 14);
  EXPECT_EQ(twk::safeAreaTopInset(*inner), 10);
  EXPECT_EQ(twk::safeAreaTopInset(*below), 0);
  bar.setHidden(true);
  EXPECT_EQ(twk::safeAreaTopInset(*root), 0);
}

#include "platform/headless/headless_web_view.hpp"
#include "platform/web/web_scroll_view.hpp"

#include <gtest/gtest.h>

namespace {

std::shared_ptr<twk::HeadlessWebView> makeWebView() {
  // Must be owned by a shared_ptr, because scrollView() calls shared_from_this().
  return std::make_shared<twk::HeadlessWebView>(twk::Rect{}, twk::WebViewConfiguration{});
}

bool mentions(const std::string& statement, const char* text) { return statement.find(text) != std::string::npos; }

}  // namespace

TEST(WebScrollView, SwitchingScrollingOffPinsThePageUntilItIsOnAgain) {
  auto web = makeWebView();
  auto scroll = std::dynamic_pointer_cast<twk::WebScrollView>(web->scrollView());
  ASSERT_TRUE(scroll);
  EXPECT_EQ(web->scrollView(), scroll);  // one scroll view a web view

  scroll->setScrollEnabled(false);
  scroll->setScrollEnabled(false);  // pinned already: nothing more for the page
  scroll->setScrollEnabled(true);
  const auto& statements = web->evaluatedScripts();
  // Three calls but two scripts: the repeated false returns early, leaving one pin and one unpin.
  ASSERT_EQ(statements.size(), 2u);
  EXPECT_TRUE(mentions(statements[0], "addEventListener('scroll', pin, true)")) << statements[0];
  EXPECT_TRUE(mentions(statements[0], "window.scrollTo(0, 0)")) << statements[0];
  // The listener is removed with the same capture flag it was added with; without that the page
  // would stay pinned.
  EXPECT_TRUE(mentions(statements[1], "removeEventListener('scroll', pin, true)")) << statements[1];
  EXPECT_TRUE(scroll->isScrollEnabled());
}

TEST(WebScrollView, MovingTheContentOffsetScrollsThePage) {
  auto web = makeWebView();
  auto scroll = std::static_pointer_cast<twk::ScrollView>(web->scrollView());
  scroll->setContentOffset({0, 120});
  // The offset equals the current one, so no second script is sent.
  scroll->setContentOffset({0, 120});
  // Whole numbers are written without a fraction: 120.0 becomes "120".
  EXPECT_EQ(web->evaluatedScripts(), std::vector<std::string>{"window.scrollTo(0, 120);"});
}

TEST(WebScrollView, AStatusBarTapScrollsThePageToItsTopWhereverTheModelHasItsOffset) {
  auto web = makeWebView();
  auto scroll = std::static_pointer_cast<twk::ScrollView>(web->scrollView());
  // The page scrolled by itself: the model's offset is still the top.
  scroll->scrollToTopForStatusBarTap();
  EXPECT_EQ(web->evaluatedScripts(), std::vector<std::string>{"window.scrollTo(window.scrollX, 0);"});
}

TEST(WebViewEditing, EndingEditingTakesTheFocusFromThePagesElement) {
  auto web = makeWebView();
  EXPECT_TRUE(web->endEditing(true));
  ASSERT_EQ(web->evaluatedScripts().size(), 1u);
  EXPECT_TRUE(mentions(web->evaluatedScripts()[0], "document.activeElement.blur()"));
}

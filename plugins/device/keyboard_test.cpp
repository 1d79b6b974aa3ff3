/*
 * Drives the keyboard plugin from both of its sides: notifications posted to the default centre,
 * as the platform does, and actions sent as commands, as the page does. The results are read in
 * two places. The host's own engine records the scripts sent to the page, while a second engine
 * supplies the scroll view and the record of ended editing. The headless loop has to run idle
 * before either is read.
 */
#include "plugins/device/keyboard.hpp"

#include "host/testing/test_host.hpp"
#include "platform/foundation/log.hpp"
#include "platform/foundation/notification_center.hpp"
#include "platform/headless/headless_run_loop.hpp"

#include <gtest/gtest.h>

namespace {

// A web view with a scroll view, as the page's web view has.
class ScrollingWebView : public twk::View {
 public:
  std::shared_ptr<twk::View> scrollView() override { return scroll; }
  // Keeps the force flag of each call, so a test sees both how often editing was ended and how.
  bool endEditing(bool force) override {
    endedEditing.push_back(force);
    return true;
  }
  std::shared_ptr<twk::ScrollView> scroll = std::make_shared<twk::ScrollView>(twk::Rect{{0, 0}, {320, 480}});
  std::vector<bool> endedEditing;
};

// Only the web view is replaced here; the scripts are read from the host's engine, not from this
// one.
class WebViewEngine : public TWKRecordingEngine {
 public:
  std::shared_ptr<twk::View> engineWebView() const override { return webView; }
  std::shared_ptr<ScrollingWebView> webView = std::make_shared<ScrollingWebView>();
};

// One show gives two statements in this order, and only the first touches isVisible. The
// comparison is exact, down to the trailing space.
const std::vector<std::string> kShown291{
    "tanwick.plugins.Keyboard.isVisible = true; tanwick.fireWindowEvent('native.keyboardshow', { "
    "'keyboardHeight': 291 }); ",
    "tanwick.fireWindowEvent('native.showkeyboard', { 'keyboardHeight': 291 }); ",
};
const std::vector<std::string> kHidden{
    "tanwick.plugins.Keyboard.isVisible = false; tanwick.fireWindowEvent('native.keyboardhide'); ",
    "tanwick.fireWindowEvent('native.hidekeyboard'); ",
};

class KeyboardTest : public testing::Test {
 protected:
  // The plugin gets this engine before the host registers it, so its scroll view is the one the
  // tests can reach.
  KeyboardTest() {
    keyboard->initWithWebViewEngine(engine);
    host.viewController()->registerPluginWithPluginName(keyboard, "Keyboard");
  }

  void send(const char* action, Json arguments = Json::array()) {
    EXPECT_TRUE(host.send(Json::array({"Keyboard1", "Keyboard", action, std::move(arguments)})));
    loop->runUntilIdle();
  }

  // The statements that reached the page since the last look.
  std::vector<std::string> statements() {
    // Emptying the records after each look lets a later comparison with an empty list mean that
    // nothing new was sent.
    loop->runUntilIdle();
    auto scripts = host.engine()->evaluatedScripts();
    host.engine()->clearRecords();
    return scripts;
  }

  static void post(const char* name, twk::KeyboardFrames frames = {}) {
    twk::NotificationCenter::defaultCenter().post(name, nullptr, frames);
  }

  // Members are built in the order they are declared, so the loop is installed before the host and
  // the plugin exist.
  std::shared_ptr<twk::HeadlessRunLoop> loop = twk::HeadlessRunLoop::install();
  TWKTestHost host;
  std::shared_ptr<WebViewEngine> engine = std::make_shared<WebViewEngine>();
  std::shared_ptr<VessaKeyboard> keyboard = std::make_shared<VessaKeyboard>();
};

}  // namespace

TEST_F(KeyboardTest, TheKeyboardsFinalHeightReachesThePageInItsShortestDecimalForm) {
  struct Case {
    double height;
    const char* text;
  };
  for (const Case& c : {Case{291, "291"}, Case{291.5, "291.5"}, Case{0.25, "0.25"}, Case{1e6, "1000000"}}) {
    // The first frame has height 0 and the second the final one, so a height taken from the wrong
    // frame would show. For 291 the keyboard's top ends at 844 - 291 = 553. The case 1e6 must come
    // out as 1000000, without an exponent.
    post(twk::UIKeyboardWillShowNotification, {{{0, 844}, {390, 0}}, {{0, 844 - c.height}, {390, c.height}}});
    const std::string height = c.text;
    EXPECT_EQ(statements(),
              (std::vector<std::string>{
                  "tanwick.plugins.Keyboard.isVisible = true; tanwick.fireWindowEvent("
                  "'native.keyboardshow', { 'keyboardHeight': " +
                      height + " }); ",
                  "tanwick.fireWindowEvent('native.showkeyboard', { 'keyboardHeight': " + height + " }); ",
              }));
  }
  post(twk::UIKeyboardWillHideNotification);
  EXPECT_EQ(statements(), kHidden);
}

TEST_F(KeyboardTest, NoStatementsOnceThePluginHasEnded) {
  post(twk::UIKeyboardWillShowNotification, {{}, {{0, 553}, {390, 291}}});
  EXPECT_EQ(statements(), kShown291);
  // The fixture gives up its own reference first, so it is not what keeps the plugin alive once
  // the host disposes of its plugins.
  keyboard.reset();
  host.viewController()->disposePlugins();
  post(twk::UIKeyboardWillShowNotification, {{}, {{0, 553}, {390, 291}}});
  post(twk::UIKeyboardWillHideNotification);
  EXPECT_EQ(statements(), std::vector<std::string>{});
}

TEST_F(KeyboardTest, DisabledScrollingKeepsThePageAtTheTop) {
  auto scroll = engine->webView->scroll;
  scroll->setContentOffset({0, 120});
  send("disableScroll", Json::array({true}));
  EXPECT_TRUE(keyboard->isDisableScroll());
  EXPECT_FALSE(scroll->isScrollEnabled());
  // Code can still move a view whose scrolling is disabled, so the offset of 300 has to be brought
  // back to 0.
  scroll->setContentOffset({0, 300});
  EXPECT_EQ(scroll->contentOffset(), (twk::Point{0, 0}));

  send("disableScroll", Json::array({false}));
  EXPECT_TRUE(scroll->isScrollEnabled());
  // With the delegate gone nothing resets the offset any more, and the 300 set next stays.
  EXPECT_EQ(scroll->delegate(), nullptr);
  scroll->setContentOffset({0, 300});
  EXPECT_EQ(scroll->contentOffset(), (twk::Point{0, 300}));
}

TEST_F(KeyboardTest, SettingsChangeOnlyWithAnArgumentThatIsNotNull) {
  EXPECT_TRUE(keyboard->isHideKeyboardAccessoryBar());
  struct Case {
    Json arguments;
    bool hidden;
  };
  // The cases share one plugin and build on each other: the empty list and the null come while the
  // setting is true, so true means unchanged.
  const Case cases[] = {
      {Json::array(), true},         {Json::array({nullptr}), true}, {Json::array({false}), false},
      {Json::array({"yes"}), true},  {Json::array({0}), false},      {Json::array({Json::object()}), false},
      {Json::array({"true"}), true},
  };
  for (const auto& c : cases) {
    send("hideKeyboardAccessoryBar", c.arguments);
    EXPECT_EQ(keyboard->isHideKeyboardAccessoryBar(), c.hidden) << c.arguments;
  }
  send("disableScroll", Json::array());
  send("disableScroll", Json::array({nullptr}));
  EXPECT_FALSE(keyboard->isDisableScroll());
  EXPECT_TRUE(engine->webView->scroll->isScrollEnabled());
}

TEST_F(KeyboardTest, CloseEndsEditingAndShowOnlyLogs) {
  send("close");
  EXPECT_EQ(engine->webView->endedEditing, std::vector<bool>{true});
  twk::LogCapture log;
  send("show");
  EXPECT_EQ(log.lines(),
            std::vector<std::string>{"Showing keyboard not supported in iOS due to platform limitations."});
  // Neither answers.
  EXPECT_EQ(statements(), std::vector<std::string>{});
  EXPECT_TRUE(host.callbacks().empty());
}

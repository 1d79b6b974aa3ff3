#include "webview/web_view_ui_delegate.hpp"

#include "platform/headless/headless_run_loop.hpp"
#include "platform/headless/headless_web_backend.hpp"

#include <gtest/gtest.h>

namespace {

// Members are initialized in declaration order, so the headless backend and presenter are
// installed before the delegate is made and before SetUp creates the view. The delegate starts
// with its defaults: new windows off and no frame check.
class WebViewUIDelegateTest : public testing::Test {
 protected:
  void SetUp() override {
    view = std::static_pointer_cast<twk::HeadlessWebView>(backend->makeWebView({{0, 0}, {320, 480}}, {}));
    view->setUIDelegate(delegate);
    view->setNavigationDelegate(navigation);
  }

  twk::NavigationAction newWindow(const std::string& url,
                                  twk::NavigationTarget target = twk::NavigationTarget::NewWindow) {
    // Dereferencing the parse result requires a valid URL, so pass only well-formed ones. The
    // source frames are left at their default.
    return {twk::URLRequest{*twk::Url::parse(url)}, twk::NavigationType::LinkActivated, target};
  }

  std::shared_ptr<twk::HeadlessRunLoop> loop = twk::HeadlessRunLoop::install();
  std::shared_ptr<twk::HeadlessWebBackend> backend = twk::HeadlessWebBackend::install();
  std::shared_ptr<twk::HeadlessWebUIPresenter> presenter = twk::HeadlessWebUIPresenter::install();
  std::shared_ptr<TWKWebViewUIDelegate> delegate = std::make_shared<TWKWebViewUIDelegate>("My App");
  std::shared_ptr<twk::NavigationDelegate> navigation = std::make_shared<twk::NavigationDelegate>();
  std::shared_ptr<twk::HeadlessWebView> view;
};

TEST_F(WebViewUIDelegateTest, AlertShowsOneOKButtonAndThePageWaitsForIt) {
  // The returned record counts how often the page's handler ran, which lets the test look both
  // before and after the button press.
  auto page = view->runAlert("x");
  ASSERT_EQ(presenter->alerts().size(), 1u);
  const auto& alert = presenter->alerts()[0].alert;
  EXPECT_EQ(alert.title, "My App");
  EXPECT_EQ(alert.message, "x");
  EXPECT_EQ(alert.buttons, std::vector<std::string>{"OK"});
  EXPECT_FALSE(alert.textField);
  EXPECT_EQ(page->calls, 0) << "the page waits for the button";

  ASSERT_TRUE(presenter->answer(0));
  EXPECT_EQ(page->calls, 1);
  EXPECT_FALSE(page->fellBack);
}

TEST_F(WebViewUIDelegateTest, ConfirmAnswersWhichButtonWasPressed) {
  auto cancelled = view->runConfirm("y");
  auto confirmed = view->runConfirm("y2");
  ASSERT_EQ(presenter->alerts().size(), 2u);
  EXPECT_EQ(presenter->alerts()[0].alert.buttons, (std::vector<std::string>{"OK", "Cancel"}));
  // Button 1 goes to the first panel, "y", and button 0 to the second, "y2". Using different
  // answers shows that each reaches its own handler.
  presenter->answer(1);
  presenter->answer(0);
  EXPECT_EQ(cancelled->value, false);
  EXPECT_EQ(confirmed->value, true);
  // Two panels give two calls; a handler run a second time would raise the sum.
  EXPECT_EQ(cancelled->calls + confirmed->calls, 2);
}

TEST_F(WebViewUIDelegateTest, APageThatAsksToBeKeptIsLeftOnlyWhenThePersonSaysLeave) {
  std::vector<bool> answers;
  for (int i = 0; i < 2; ++i)
    delegate->runBeforeUnloadConfirmPanel(*view, [&](bool leave) { answers.push_back(leave); });
  ASSERT_EQ(presenter->alerts().size(), 2u);
  const auto& alert = presenter->alerts()[0].alert;
  EXPECT_EQ(alert.title, "My App");
  EXPECT_EQ(alert.message, "Leave this page? Changes you made may not be saved.");
  EXPECT_EQ(alert.buttons, (std::vector<std::string>{"Leave", "Stay"}));
  EXPECT_TRUE(answers.empty()) << "the page waits for the person";
  presenter->answer(1);
  presenter->answer(0);
  EXPECT_EQ(answers, (std::vector<bool>{false, true}));
}

TEST_F(WebViewUIDelegateTest, PromptGivesTheFieldsTextOrNullOnCancel) {
  auto accepted = view->runPrompt("z", "abc");
  auto edited = view->runPrompt("z", std::nullopt);
  auto cancelled = view->runPrompt("z", "abc");
  ASSERT_EQ(presenter->alerts().size(), 3u);
  EXPECT_EQ(presenter->alerts()[0].alert.textField, "abc");
  // The second prompt had no default, yet it still has a field, holding an empty string.
  EXPECT_EQ(presenter->alerts()[1].alert.textField, "");
  EXPECT_EQ(presenter->alerts()[0].alert.buttons, (std::vector<std::string>{"OK", "Cancel"}));
  presenter->answer(0, "abc");
  presenter->answer(0, "typed");
  // The text sent along with Cancel must not reach the page.
  presenter->answer(1, "ignored");
  EXPECT_EQ(accepted->value, std::optional<std::string>("abc"));
  EXPECT_EQ(edited->value, std::optional<std::string>("typed"));
  // The value is an optional inside an optional: the outer one says that the page was answered,
  // the inner one is the answer. Checking the outer first tells a cancelled prompt from one never
  // answered, and makes the dereference below valid.
  ASSERT_TRUE(cancelled->value.has_value());
  EXPECT_EQ(*cancelled->value, std::nullopt);
  EXPECT_EQ(accepted->calls + edited->calls + cancelled->calls, 3);
}

TEST_F(WebViewUIDelegateTest, WithoutNewWindowsTheRequestOpensInPlace) {
  EXPECT_EQ(view->openWindow(newWindow("https://example.com/a")), nullptr);
  ASSERT_EQ(view->loads().size(), 1u);
  EXPECT_EQ(view->loads()[0].request.url.absoluteString(), "https://example.com/a");
  // The one view is the fixture's own, so the request was loaded there without making another.
  EXPECT_EQ(backend->webViews().size(), 1u);
  EXPECT_TRUE(presenter->presentedViews().empty());
}

TEST_F(WebViewUIDelegateTest, NewWindowsAreShownOverThePageUntilTheirPageClosesThem) {
  delegate->setAllowNewWindows(true);
  auto window = view->openWindow(newWindow("https://example.com/b"));
  ASSERT_TRUE(window);
  ASSERT_EQ(backend->webViews().size(), 2u);
  auto extra = backend->webViews()[1];
  EXPECT_EQ(extra, window);
  EXPECT_EQ(extra->frame(), view->frame());
  EXPECT_EQ(extra->configuration().relatedWebView.lock(), view) << "made with the configuration the engine offered";
  EXPECT_EQ(extra->uiDelegate(), delegate);
  EXPECT_EQ(extra->navigationDelegate(), navigation);
  // The load lands in the new view and not in the opener, whose list of loads stays empty.
  ASSERT_EQ(extra->loads().size(), 1u);
  EXPECT_EQ(extra->loads()[0].request.url.absoluteString(), "https://example.com/b");
  EXPECT_TRUE(view->loads().empty());
  EXPECT_EQ(presenter->presentedViews(), (std::vector<std::shared_ptr<twk::View>>{window}));
  EXPECT_EQ(delegate->windows(), (std::vector<std::shared_ptr<twk::WebView>>{window}));

  view->closeByPage();  // not an extra window: nothing changes
  EXPECT_EQ(delegate->windows().size(), 1u);

  // Closing the extra view must both drop it from the delegate's list and take it off the
  // presenter.
  extra->closeByPage();
  EXPECT_TRUE(delegate->windows().empty());
  EXPECT_TRUE(presenter->presentedViews().empty());
}

TEST_F(WebViewUIDelegateTest, ARequestForTheMainFrameOpensNothing) {
  // With new windows allowed, a missing target check would create a second view here. The empty
  // load list also rules out the in-place path, so the null result comes from the target alone.
  delegate->setAllowNewWindows(true);
  EXPECT_EQ(view->openWindow(newWindow("https://example.com/c", twk::NavigationTarget::MainFrame)), nullptr);
  EXPECT_TRUE(view->loads().empty());
  EXPECT_EQ(backend->webViews().size(), 1u);
  EXPECT_TRUE(presenter->presentedViews().empty());
}

}  // namespace

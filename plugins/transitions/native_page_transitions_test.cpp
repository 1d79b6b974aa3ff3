#include "plugins/transitions/native_page_transitions.hpp"

#include "host/command_queue.hpp"
#include "host/view_controller_testing.hpp"
#include "platform/ui/application.hpp"
#include "platform/ui/view_transition.hpp"
#include "platform/ui/window.hpp"

#include <gtest/gtest.h>

namespace {

using twk::Rect;
using twk::ViewTransitionStyle;

constexpr Rect kWindow{{0, 0}, {800, 600}};
const twk::Color kPageColor{1, 1, 1, 1};
// The plugin's value went through single precision and differs from 0.4 by more than
// EXPECT_DOUBLE_EQ tolerates, so the same conversion is made here.
const double kDimmed = static_cast<double>(0.4f);

TWKPageCallback ok(const std::string& callbackId) { return {callbackId, TWKCommandStatusOK, nullptr, false}; }
TWKPageCallback error(const std::string& callbackId, const std::string& message) {
  return {callbackId, TWKCommandStatusError, message, false};
}

// The host in a window of 800 x 600 on a screen of scale 2, the web view filling it, the
// page at app://localhost/index.html.
class NativePageTransitionsTest : public testing::Test {
 protected:
  NativePageTransitionsTest() {
    twk::Application::setShared(application);
    // Scale 2 makes points and pixels differ, so a crop rectangle that forgot the factor would
    // show up in the tests.
    app.backend->screen = {kWindow, 2};
    window->setRootViewController(host);
    window->makeKeyAndVisible();
    // A colour other than black, so a test can tell whether a slide gave the host its own colour
    // back.
    host->view()->setBackgroundColor(kPageColor);
    // Gives relative hrefs and hashes an address to be resolved against.
    engine()->loadRequest(twk::URLRequest{*twk::Url::parse("app://localhost/index.html")});
    plugin->initWithWebViewEngine(host->webViewEngine());
    host->registerPluginWithPluginName(plugin, "NativePageTransitions");
    // Forgets the loading of the index page above, so loadedURLs starts empty in each test.
    engine()->clearRecords();
  }

  std::shared_ptr<TWKTestEngine> engine() const { return TWKTestApplication::engineOf(*host); }

  // Runs one action and what it starts at once (the picture arrives on a later turn).
  void send(const std::string& callbackId, const char* action, Json options = Json::object()) {
    sendInThisTurn(callbackId, action, std::move(options));
    app.loop->runUntilIdle();
  }
  // Runs one action only, as when the page sends several in one turn.
  void sendInThisTurn(const std::string& callbackId, const char* action, Json options = Json::object()) {
    host->commandQueue()->execute(TWKInvokedUrlCommand::commandFromJson(
        Json{callbackId, "NativePageTransitions", action, Json::array({std::move(options)})}));
  }

  // The answers that reached the page since the last look.
  std::vector<TWKPageCallback> answers() {
    app.loop->runUntilIdle();
    auto callbacks = engine()->callbacks();
    // Must come before clearRecords, which drops the requests that loadedURLs reads from the
    // engine.
    loaded = loadedURLs();
    engine()->clearRecords();
    return callbacks;
  }

  // Every page the web view was sent to.
  std::vector<std::string> loadedURLs() const {
    // Starts from the addresses kept by earlier calls of answers and adds those the engine has
    // recorded since.
    std::vector<std::string> urls = loaded;
    for (const auto& request : engine()->loadedRequests()) urls.push_back(request.url.absoluteString());
    return urls;
  }

  std::shared_ptr<twk::View> webView() const { return host->webView(); }
  std::shared_ptr<twk::ImageView> screenshot() const { return plugin->screenShotImageView(); }
  // False for a null view too, so an absent slice counts as not on the page.
  bool onPage(const std::shared_ptr<twk::View>& view) const { return view && view->superview() == host->view(); }
  // Where a view is among the host's subviews, back to front.
  size_t place(const std::shared_ptr<twk::View>& view) const {
    const auto& subviews = host->view()->subviews();
    // A view that is not among the host's subviews gets their count, which is past the last real
    // place.
    return std::find(subviews.begin(), subviews.end(), view) - subviews.begin();
  }
  std::string label(const std::shared_ptr<twk::ImageView>& view) const {
    // Needs a view that has an image. Contents of another type give an empty label.
    auto* contents = dynamic_cast<const twk::HeadlessImageContents*>(view->image()->contents.get());
    return contents ? contents->label() : "";
  }
  void advance(double seconds) { app.loop->advance(seconds); }

  // Declared before the window, host and plugin, so it is built before them and destroyed after
  // them.
  TWKTestApplication app;
  std::shared_ptr<twk::Application> application = std::make_shared<twk::Application>(nullptr);
  std::shared_ptr<twk::Window> window = std::make_shared<twk::Window>(kWindow);
  std::shared_ptr<TWKViewController> host = TWKViewController::create();
  std::shared_ptr<NativePageTransitions> plugin = std::make_shared<NativePageTransitions>();
  std::vector<std::string> loaded;
};

}  // namespace

TEST_F(NativePageTransitionsTest, ASlideLeftMovesThePictureSlowlyAndDimmedWhileThePageComesInFromTheRight) {
  // The factor 4 applies to the picture: it ends at -800 / 4 = -200, while the page covers the
  // full 800.
  send("Slide1", "slide", {{"direction", "left"}, {"duration", 400}, {"slowdownfactor", 4}});
  ASSERT_TRUE(onPage(screenshot()));
  EXPECT_EQ(label(screenshot()), "snapshot 1");
  EXPECT_EQ(screenshot()->image()->size(), kWindow.size);
  // The slide blackens the host while it runs; the colour is back once the answer has been sent.
  EXPECT_EQ(host->view()->backgroundColor(), twk::Color::black());
  // The picture goes under the page, which slides over it.
  EXPECT_LT(place(screenshot()), place(webView()));
  EXPECT_EQ(screenshot()->frame(), (Rect{{-200, 0}, {800, 600}}));
  EXPECT_DOUBLE_EQ(screenshot()->alpha(), kDimmed);
  // The page's frame is already its end value here; where it came from is read from the animation.
  EXPECT_EQ(webView()->frame(), kWindow);
  const auto* moving = webView()->animation(twk::ViewProperty::Frame);
  ASSERT_TRUE(moving);
  EXPECT_EQ(moving->fromFrame, (Rect{{800, 0}, {800, 600}}));
  EXPECT_DOUBLE_EQ(moving->duration, 0.4);

  // Half of the 0.4 seconds: the picture is halfway to -200 and the page halfway from 800, and no
  // answer has been sent yet.
  advance(0.2);
  EXPECT_EQ(screenshot()->presentationFrame(), (Rect{{-100, 0}, {800, 600}}));
  EXPECT_EQ(webView()->presentationFrame(), (Rect{{400, 0}, {800, 600}}));
  EXPECT_EQ(answers(), std::vector<TWKPageCallback>{});

  advance(0.2);
  EXPECT_EQ(answers(), std::vector<TWKPageCallback>{ok("Slide1")});
  EXPECT_FALSE(onPage(screenshot()));
  EXPECT_EQ(host->view()->backgroundColor(), kPageColor);
  // Without an href the slide runs on the current page and loads nothing.
  EXPECT_TRUE(loadedURLs().empty());
}

TEST_F(NativePageTransitionsTest, EachSlideDirectionHasItsOwnMovement) {
  struct Case {
    const char* name;
    Json options;
    Rect pictureTo;
    double pictureAlpha;
    Rect pageFrom;
    double pageAlphaFrom;
  };
  // clang-format off
  const Case cases[] = {
      {"right: the picture leaves at full speed, the page follows slowly",
       {{"direction", "right"}, {"slowdownfactor", 2}}, {{800, 0}, {800, 600}}, 1, {{-400, 0}, {800, 600}}, kDimmed},
      {"up: the page comes from below", {{"direction", "up"}, {"slowdownfactor", 2}},
       {{0, -300}, {800, 600}}, kDimmed, {{0, 600}, {800, 600}}, 1},
      {"down: the picture leaves downwards", {{"direction", "down"}, {"slowdownfactor", 2}},
       {{0, 600}, {800, 600}}, 1, {{0, -300}, {800, 600}}, kDimmed},
      {"a factor of 1 dims nothing", {{"direction", "right"}, {"slowdownfactor", 1}},
       {{800, 0}, {800, 600}}, 1, {{-800, 0}, {800, 600}}, 1},
      {"slide pixels fade the picture and bring the page from that distance",
       {{"direction", "left"}, {"slowdownfactor", 1}, {"slidePixels", 30}}, {{-800, 30}, {800, 600}}, 0,
       {{800, 30}, {800, 600}}, 0},
      {"an unknown direction moves nothing", {{"direction", "sideways"}, {"slowdownfactor", 1}},
       {{0, 0}, {800, 600}}, 1, {{0, 0}, {800, 600}}, 1},
  };
  // clang-format on
  int number = 0;
  // The cases share one plugin, so each also checks that the slide before it left the web view at
  // its full frame and alpha. For up with factor 2 the picture ends at -600 / 2 = -300 and the
  // page starts at 600; for down the two swap roles.
  for (const auto& c : cases) {
    Json options = c.options;
    options["duration"] = 100;
    const std::string callbackId = "Slide" + std::to_string(++number);
    send(callbackId, "slide", options);
    ASSERT_TRUE(onPage(screenshot())) << c.name;
    EXPECT_EQ(screenshot()->frame(), c.pictureTo) << c.name;
    EXPECT_DOUBLE_EQ(screenshot()->alpha(), c.pictureAlpha) << c.name;
    const auto* moving = webView()->animation(twk::ViewProperty::Frame);
    // A view without a recorded frame animation is compared by its own frame, which covers a
    // direction that moves nothing.
    EXPECT_EQ(moving ? moving->fromFrame : webView()->frame(), c.pageFrom) << c.name;
    const auto* fading = webView()->animation(twk::ViewProperty::Alpha);
    // The same fallback for the alpha, as just the dimmed and the fading cases have to animate it.
    EXPECT_DOUBLE_EQ(fading ? fading->fromAlpha : webView()->alpha(), c.pageAlphaFrom) << c.name;
    advance(0.1);
    EXPECT_EQ(answers(), std::vector<TWKPageCallback>{ok(callbackId)}) << c.name;
    EXPECT_EQ(webView()->frame(), kWindow) << c.name;
    EXPECT_EQ(webView()->alpha(), 1) << c.name;
    EXPECT_FALSE(onPage(screenshot())) << c.name;
  }
}

TEST_F(NativePageTransitionsTest, WithoutOptionsEverythingHappensAtOnce) {
  // With neither a duration nor a delay, the answer and the removal of the picture come without
  // moving the clock.
  send("Fade1", "fade");
  EXPECT_EQ(answers(), std::vector<TWKPageCallback>{ok("Fade1")});
  EXPECT_FALSE(onPage(screenshot()));
  EXPECT_FALSE(host->view()->transition());

  // A slowdown factor of 0 takes the picture away without moving it.
  send("Slide1", "slide", {{"direction", "left"}, {"slowdownfactor", 0}});
  EXPECT_EQ(answers(), std::vector<TWKPageCallback>{ok("Slide1")});
  EXPECT_FALSE(onPage(screenshot()));
  // The frame is still the one it was placed with: a factor of 0 takes the branch that never
  // animates the picture.
  EXPECT_EQ(screenshot()->frame(), kWindow);
}

TEST_F(NativePageTransitionsTest, ASlideDownKeepsTheHeaderAndFooterInPlaceAsSlicesOfThePicture) {
  webView()->setFrame({{0, 24}, {800, 576}});  // 24 points of the window are not the page's
  send(
      "Slide1", "slide",
      {{"direction", "down"}, {"duration", 300}, {"iosdelay", 100}, {"fixedPixelsTop", 50}, {"fixedPixelsBottom", 40}});
  // 800 + 600 of the window less 800 + 576 of the web view leaves 24.
  EXPECT_EQ(plugin->nonWebViewHeight(), 24);
  auto picture = screenshot();
  auto top = plugin->screenShotImageViewTop();
  auto bottom = plugin->screenShotImageViewBottom();
  ASSERT_TRUE(onPage(picture) && onPage(top) && onPage(bottom));
  // Below the header only, cut at scale 2.
  EXPECT_EQ(picture->image()->pixelRect(), (Rect{{0, 148}, {1600, 1052}}));
  // The header slice starts under the uncovered strip, at pixel 2 * 24 = 48, and is 2 * 50 = 100
  // high.
  EXPECT_EQ(top->image()->pixelRect(), (Rect{{0, 48}, {1600, 100}}));
  EXPECT_EQ(top->frame(), (Rect{{0, 24}, {800, 50}}));
  // The footer starts 40 points above the lower edge, at 560, which is pixel 1120.
  EXPECT_EQ(bottom->image()->pixelRect(), (Rect{{0, 1120}, {1600, 80}}));
  EXPECT_EQ(bottom->frame(), (Rect{{0, 560}, {800, 40}}));
  // Moving down, the slices lie over the picture, the picture over the page.
  EXPECT_LT(place(webView()), place(picture));
  EXPECT_LT(place(picture), place(top));
  EXPECT_LT(place(picture), place(bottom));
  // The end is the height plus the uncovered strip, 600 + 24. The frame grows to the full stage
  // size on the way, from the 526 it was cut to.
  EXPECT_EQ(picture->frame(), (Rect{{0, 624}, {800, 600}}));
  const auto* moving = picture->animation(twk::ViewProperty::Frame);
  ASSERT_TRUE(moving);
  EXPECT_EQ(moving->fromFrame, (Rect{{0, 74}, {800, 526}}));
  EXPECT_DOUBLE_EQ(moving->start, app.loop->now() + 0.1);

  // Delay and movement take 0.1 + 0.3 = 0.4 seconds. At 0.38 everything is still there, at 0.41 it
  // has gone.
  advance(0.38);
  EXPECT_TRUE(onPage(top));
  EXPECT_EQ(answers(), std::vector<TWKPageCallback>{});
  advance(0.03);
  EXPECT_FALSE(onPage(top) || onPage(bottom) || onPage(picture));
  EXPECT_EQ(answers(), std::vector<TWKPageCallback>{ok("Slide1")});
  EXPECT_EQ(webView()->frame(), (Rect{{0, 24}, {800, 576}}));
}

TEST_F(NativePageTransitionsTest, AHeldBackSlideWaitsForExecuteWhichGetsTheCompletionAnswer) {
  send("Slide1", "slide",
       {{"direction", "left"}, {"duration", 200}, {"slowdownfactor", 1}, {"iosdelay", -1}, {"href", "two.html"}});
  // The first command is answered when the transition is held back, and its href is loaded at that
  // moment, behind the picture.
  EXPECT_EQ(answers(), std::vector<TWKPageCallback>{ok("Slide1")});
  EXPECT_EQ(loadedURLs(), std::vector<std::string>{"app://localhost/two.html"});
  ASSERT_TRUE(onPage(screenshot()));
  EXPECT_EQ(screenshot()->frame(), kWindow);
  EXPECT_FALSE(webView()->animation(twk::ViewProperty::Frame));
  ASSERT_TRUE(plugin->options(NativePageTransitions::Kind::Slide));
  // Time alone does not release a held-back transition: after five seconds the picture is still on
  // the page.
  advance(5);
  EXPECT_TRUE(onPage(screenshot()));

  send("Run1", "executePendingTransition");
  // Executing empties the slot as the animation starts, before it has finished.
  EXPECT_FALSE(plugin->options(NativePageTransitions::Kind::Slide));
  EXPECT_EQ(screenshot()->frame(), (Rect{{-800, 0}, {800, 600}}));
  advance(0.2);
  // The completion goes to the executing command; Slide1 had its answer and gets no second one.
  EXPECT_EQ(answers(), std::vector<TWKPageCallback>{ok("Run1")});
  EXPECT_FALSE(onPage(screenshot()));

  // Nothing held back: no answer.
  send("Run2", "executePendingTransition");
  advance(1);
  EXPECT_EQ(answers(), std::vector<TWKPageCallback>{});
}

TEST_F(NativePageTransitionsTest, CancelDropsTheHeldBackTransitionAndItsPicture) {
  send("Slide1", "slide", {{"direction", "up"}, {"iosdelay", -5}, {"fixedPixelsTop", 20}});
  EXPECT_EQ(answers(), std::vector<TWKPageCallback>{ok("Slide1")});
  // Kept in a local to check that a cancel removes the header slice along with the main picture.
  auto top = plugin->screenShotImageViewTop();
  ASSERT_TRUE(onPage(screenshot()) && onPage(top));
  EXPECT_EQ(host->view()->backgroundColor(), twk::Color::black());

  send("Cancel1", "cancelPendingTransition");
  EXPECT_EQ(answers(), std::vector<TWKPageCallback>{ok("Cancel1")});
  EXPECT_FALSE(onPage(screenshot()) || onPage(top));
  EXPECT_EQ(host->view()->backgroundColor(), kPageColor);
  // The cancel emptied the slots, so there is nothing to execute and no answer comes.
  send("Run1", "executePendingTransition");
  EXPECT_EQ(answers(), std::vector<TWKPageCallback>{});
}

TEST_F(NativePageTransitionsTest, ANewHeldBackSlideReplacesThePreparedOne) {
  send("Slide1", "slide", {{"iosdelay", -1}});
  // The accessor will return the second picture after the next send, so the first is kept here to
  // be checked.
  auto first = screenshot();
  send("Slide2", "slide", {{"iosdelay", -1}, {"direction", "right"}});
  EXPECT_FALSE(onPage(first));
  EXPECT_TRUE(onPage(screenshot()));
  EXPECT_EQ(answers(), (std::vector<TWKPageCallback>{ok("Slide1"), ok("Slide2")}));
  send("Run1", "executePendingTransition");
  EXPECT_EQ(answers(), std::vector<TWKPageCallback>{ok("Run1")});
  // Also shows that the second slide did not save the first one's black as the original colour.
  EXPECT_EQ(host->view()->backgroundColor(), kPageColor);
}

TEST_F(NativePageTransitionsTest, FlipFadeAndCurlTurnTheHostViewAfterTheDelay) {
  struct Case {
    const char* action;
    Json options;
    ViewTransitionStyle style;
  };
  const Case cases[] = {
      {"flip", {{"direction", "right"}}, ViewTransitionStyle::FlipFromLeft},
      {"flip", {{"direction", "left"}}, ViewTransitionStyle::FlipFromRight},
      {"flip", {{"direction", "up"}}, ViewTransitionStyle::FlipFromTop},
      {"flip", {{"direction", "down"}}, ViewTransitionStyle::FlipFromBottom},
      {"fade", Json::object(), ViewTransitionStyle::CrossDissolve},
      {"curl", {{"direction", "up"}}, ViewTransitionStyle::CurlUp},
      {"curl", {{"direction", "down"}}, ViewTransitionStyle::CurlDown},
  };
  for (const auto& c : cases) {
    const std::string name = std::string(c.action) + " " + c.options.dump();
    Json options = c.options;
    options["duration"] = 600;
    options["iosdelay"] = 100;
    send("Turn1", c.action, options);
    ASSERT_TRUE(onPage(screenshot())) << name;
    EXPECT_EQ(screenshot()->frame(), kWindow) << name;
    // Directly above the web view, so the old page stays covered while the new one loads.
    EXPECT_EQ(place(screenshot()), place(webView()) + 1) << name;
    // The host does not start turning before the 100 milliseconds of delay are over.
    EXPECT_FALSE(host->view()->transition()) << name;
    advance(0.1);
    ASSERT_TRUE(host->view()->transition()) << name;
    EXPECT_EQ(host->view()->transition()->style, c.style) << name;
    EXPECT_DOUBLE_EQ(host->view()->transition()->duration, 0.6) << name;
    // The transition took its own picture: the laid-down one goes half a duration's microseconds later.
    advance(0.0003);
    EXPECT_FALSE(onPage(screenshot())) << name;
    // 0.5993 of the 0.6 seconds have passed here, so no answer yet; the next millisecond goes past
    // the end.
    advance(0.599);
    EXPECT_EQ(answers(), std::vector<TWKPageCallback>{}) << name;
    advance(0.001);
    EXPECT_EQ(answers(), std::vector<TWKPageCallback>{ok("Turn1")}) << name;
    EXPECT_FALSE(host->view()->transition()) << name;
  }
}

TEST_F(NativePageTransitionsTest, AFlipShowsItsBackgroundColourBehindTheTurningPageAndTurnsWithTheDevice) {
  send("Flip1", "flip", {{"direction", "right"}, {"duration", 200}, {"backgroundColor", "#336699"}});
  // The window is the host view's superview, so it takes the colour. With no delay given, this is
  // visible straight after send.
  EXPECT_EQ(window->backgroundColor(), (twk::Color{0x33 / 255.0, 0x66 / 255.0, 0x99 / 255.0, 1}));
  advance(0.2);
  EXPECT_EQ(answers(), std::vector<TWKPageCallback>{ok("Flip1")});
  // Afterwards the window is black rather than the colour it had before the flip.
  EXPECT_EQ(window->backgroundColor(), twk::Color::black());

  // Landscape while the frame is still upright: the other axis.
  app.backend->statusBar().setOrientation(twk::InterfaceOrientation::LandscapeLeft);
  // Landscape with a width below the height is what the plugin treats as turned, so right flips
  // from the top instead of from the left.
  window->setFrame({{0, 0}, {600, 800}});
  send("Flip2", "flip", {{"direction", "right"}, {"duration", 200}});
  ASSERT_TRUE(host->view()->transition());
  EXPECT_EQ(host->view()->transition()->style, ViewTransitionStyle::FlipFromTop);
}

TEST_F(NativePageTransitionsTest, BadInputIsAnsweredAndLeavesThePageAsItWas) {
  struct Case {
    const char* action;
    Json options;
    TWKPageCallback expected;
  };
  // clang-format off
  const Case cases[] = {
      {"flip", {{"direction", "diagonal"}}, error("Bad1", "direction should be one of up|down|left|right")},
      {"flip", Json::object(), error("Bad1", "direction should be one of up|down|left|right")},
      {"curl", {{"direction", "left"}}, error("Bad1", "direction should be one of up|down")},
      {"slide", {{"href", "other"}, {"duration", 100}}, error("Bad1", "href must be null, a .html file or a #navigationhash")},
      {"fade", {{"href", ""}}, error("Bad1", "href must be null, a .html file or a #navigationhash")},
      {"drawer", {{"href", "x.htm"}, {"action", "open"}}, error("Bad1", "href must be null, a .html file or a #navigationhash")},
  };
  // clang-format on
  for (const auto& c : cases) {
    const std::string name = std::string(c.action) + " " + c.options.dump();
    // Addresses kept from an earlier case would make the last check of this one fail.
    loaded.clear();
    send("Bad1", c.action, c.options);
    // Leaves enough time for a transition started by mistake to send a second answer.
    advance(1);
    EXPECT_EQ(answers(), std::vector<TWKPageCallback>{c.expected}) << name;
    EXPECT_FALSE(onPage(screenshot())) << name;
    EXPECT_FALSE(host->view()->transition()) << name;
    // Matters for the slide case, which blackens the host before its href is refused.
    EXPECT_EQ(host->view()->backgroundColor(), kPageColor) << name;
    EXPECT_EQ(webView()->frame(), kWindow) << name;
    EXPECT_TRUE(loadedURLs().empty()) << name;
  }
  // Wrongly typed options count as missing; no picture stays longer than a minute.
  send("Odd1", "slide", {{"direction", 7}, {"duration", "400"}, {"href", 3}});
  EXPECT_EQ(answers(), std::vector<TWKPageCallback>{ok("Odd1")});
  send("Long1", "fade", {{"duration", 1e300}});
  // The huge duration is cut to 60 seconds: no answer after 59.9, an answer by 60.1.
  advance(59.9);
  EXPECT_EQ(answers(), std::vector<TWKPageCallback>{});
  advance(0.2);
  EXPECT_EQ(answers(), std::vector<TWKPageCallback>{ok("Long1")});
  // A negative duration ends at once, like a missing one; unlike a negative delay it holds nothing
  // back.
  send("Negative1", "slide", {{"direction", "left"}, {"duration", -400}});
  EXPECT_EQ(answers(), std::vector<TWKPageCallback>{ok("Negative1")});
}

TEST_F(NativePageTransitionsTest, HrefsLoadThroughTheEngine) {
  // The hash is added to the address of the current page, so the page itself stays the same.
  send("Fade1", "fade", {{"href", "#section2"}});
  send("Fade2", "fade", {{"href", "list.html?page=2"}});
  // The hash of the current page is no part of the next one's address.
  EXPECT_EQ(loadedURLs(),
            (std::vector<std::string>{"app://localhost/index.html#section2", "app://localhost/list.html?page=2"}));
  EXPECT_EQ(answers(), (std::vector<TWKPageCallback>{ok("Fade1"), ok("Fade2")}));
}

TEST_F(NativePageTransitionsTest, ADrawerOpensLeavingAStripOfTheOldPageAndClosesOverIt) {
  send("Open1", "drawer", {{"action", "open"}, {"duration", 300}, {"href", "menu.html"}});
  auto picture = screenshot();
  ASSERT_TRUE(onPage(picture));
  ASSERT_TRUE(picture->shadow());
  EXPECT_EQ(*picture->shadow(), (twk::Shadow{twk::Color::black(), {0, 5}, 0.5}));
  // No origin was given, so the picture moves right and stops at 800 - 44 = 756.
  EXPECT_EQ(picture->frame(), (Rect{{756, 0}, {800, 600}}));
  advance(0.3);
  EXPECT_EQ(answers(), std::vector<TWKPageCallback>{ok("Open1")});
  EXPECT_TRUE(onPage(picture));  // the strip stays

  send("Close1", "drawer", {{"action", "close"}, {"origin", "right"}, {"duration", 300}, {"href", "index.html"}});
  // Closing reuses the view of the strip with a new picture in it, here the second snapshot,
  // stretched over the window again.
  EXPECT_EQ(screenshot(), picture);
  EXPECT_EQ(label(picture), "snapshot 2");
  EXPECT_EQ(picture->frame(), kWindow);
  EXPECT_TRUE(webView()->shadow());
  const auto* moving = webView()->animation(twk::ViewProperty::Frame);
  ASSERT_TRUE(moving);
  // From the right the sign turns: 44 - 800 = -756.
  EXPECT_EQ(moving->fromFrame, (Rect{{-756, 0}, {800, 600}}));
  // The page starts beneath the picture and is raised above it after 0.05 seconds, so the order is
  // checked on both sides of that moment.
  EXPECT_LT(place(webView()), place(picture));
  advance(0.05);
  EXPECT_GT(place(webView()), place(picture));
  // 0.31 seconds in total, just past the 0.3 of the movement.
  advance(0.26);
  EXPECT_EQ(answers(), std::vector<TWKPageCallback>{ok("Close1")});
  EXPECT_FALSE(onPage(picture));
  EXPECT_EQ(webView()->frame(), kWindow);
  EXPECT_EQ(loadedURLs(), (std::vector<std::string>{"app://localhost/menu.html", "app://localhost/index.html"}));
}

TEST_F(NativePageTransitionsTest, ANewTransitionFinishesTheRunningOneWhichAnswersThenAndLetsGoOfItsPicture) {
  send("Slide1", "slide", {{"direction", "left"}, {"duration", 400}, {"fixedPixelsTop", 20}});
  auto first = screenshot();
  auto slice = plugin->screenShotImageViewTop();
  advance(0.1);
  send("Fade1", "fade", {{"duration", 100}});
  EXPECT_EQ(answers(), std::vector<TWKPageCallback>{ok("Slide1")});
  EXPECT_FALSE(onPage(first) || onPage(slice));
  EXPECT_FALSE(first->image() || slice->image()) << "the finished slide's pictures are let go";
  EXPECT_EQ(app.backend->snapshotsAlive(), 1u) << "only the fade's picture is held";
  advance(0.1);
  EXPECT_EQ(answers(), std::vector<TWKPageCallback>{ok("Fade1")});
  advance(0.25);
  EXPECT_EQ(answers(), std::vector<TWKPageCallback>{}) << "the slide's own end answers nothing more";
  EXPECT_FALSE(onPage(screenshot()));
  EXPECT_EQ(host->view()->backgroundColor(), kPageColor);
  EXPECT_EQ(app.backend->snapshotsAlive(), 0u);

  // A view transition that is finished stops turning at once.
  send("Flip1", "flip", {{"direction", "left"}, {"duration", 500}});
  ASSERT_TRUE(host->view()->transition());
  send("Slide2", "slide", {{"direction", "right"}, {"duration", 100}});
  EXPECT_EQ(answers(), std::vector<TWKPageCallback>{ok("Flip1")});
  EXPECT_FALSE(host->view()->transition());
  advance(0.6);
  EXPECT_EQ(answers(), std::vector<TWKPageCallback>{ok("Slide2")});
}

TEST_F(NativePageTransitionsTest, AnOpenedDrawersPictureGoesWithTheNextTransitionUnlessThatOneClosesTheDrawer) {
  const auto before = host->view()->subviews().size();
  send("Open1", "drawer", {{"action", "open"}, {"duration", 100}});
  advance(0.1);
  auto first = screenshot();
  ASSERT_TRUE(onPage(first));
  send("Open2", "drawer", {{"action", "open"}, {"duration", 100}});
  advance(0.1);
  EXPECT_FALSE(onPage(first) || first->image()) << "one drawer's picture at a time";
  EXPECT_TRUE(onPage(screenshot()));
  send("Fade1", "fade", {{"duration", 100}});
  advance(0.1);
  EXPECT_EQ(answers(), (std::vector<TWKPageCallback>{ok("Open1"), ok("Open2"), ok("Fade1")}));
  EXPECT_EQ(host->view()->subviews().size(), before) << "no picture is left on the page";
  EXPECT_EQ(app.backend->snapshotsAlive(), 0u);
}

TEST_F(NativePageTransitionsTest, ThousandsOfTransitionsInOneTurnTakeOnePictureAtATimeAndLetEveryPictureGo) {
  constexpr int kTransitions = 2000;
  const char* actions[] = {"slide", "fade", "flip", "drawer", "curl"};
  const auto before = host->view()->subviews();
  std::vector<TWKPageCallback> expected;
  for (int i = 0; i < kTransitions; ++i) {
    const std::string callbackId = "T" + std::to_string(i);
    sendInThisTurn(callbackId, actions[i % 5], {{"direction", "up"}, {"duration", 300}, {"action", "close"}});
    expected.push_back(ok(callbackId));
  }
  app.loop->runUntilIdle();
  EXPECT_EQ(app.backend->mostSnapshotsInFlight(), 1);
  EXPECT_LE(app.backend->snapshotsAlive(), 1u);
  advance(0.3);
  EXPECT_EQ(answers(), expected) << "each answered once, in the order asked";
  EXPECT_EQ(app.backend->snapshotsAlive(), 0u);
  EXPECT_FALSE(onPage(screenshot()));
  EXPECT_EQ(host->view()->subviews().size(), before.size()) << "no view of theirs is left";
  EXPECT_FALSE(host->view()->transition());
  EXPECT_EQ(host->view()->backgroundColor(), kPageColor);
}

TEST_F(NativePageTransitionsTest, ExecuteAndCancelInTheSameTurnAsAHeldBackTransitionWaitForItsPicture) {
  sendInThisTurn("Slide1", "slide",
                 {{"direction", "left"}, {"duration", 200}, {"slowdownfactor", 1}, {"iosdelay", -1}});
  sendInThisTurn("Run1", "executePendingTransition");
  EXPECT_EQ(answers(), std::vector<TWKPageCallback>{ok("Slide1")});
  EXPECT_FALSE(plugin->options(NativePageTransitions::Kind::Slide)) << "executed once its picture was there";
  EXPECT_EQ(screenshot()->frame(), (Rect{{-800, 0}, {800, 600}}));
  advance(0.2);
  EXPECT_EQ(answers(), std::vector<TWKPageCallback>{ok("Run1")});
  EXPECT_FALSE(onPage(screenshot()));

  sendInThisTurn("Fade1", "fade", {{"iosdelay", -1}, {"href", "two.html"}});
  sendInThisTurn("Cancel1", "cancelPendingTransition");
  EXPECT_EQ(answers(), (std::vector<TWKPageCallback>{ok("Fade1"), ok("Cancel1")}));
  EXPECT_EQ(loadedURLs(), std::vector<std::string>{"app://localhost/two.html"});
  EXPECT_FALSE(onPage(screenshot())) << "the late picture is not laid over the live page";
  EXPECT_FALSE(plugin->options(NativePageTransitions::Kind::Fade));
  EXPECT_EQ(host->view()->backgroundColor(), kPageColor);
  send("Run2", "executePendingTransition");
  advance(1);
  EXPECT_EQ(answers(), std::vector<TWKPageCallback>{});
  EXPECT_EQ(app.backend->snapshotsAlive(), 0u);
}

TEST_F(NativePageTransitionsTest, WithoutAPictureTheTransitionStillRunsAndAnswers) {
  // The snapshot callback then gets an error instead of an image, and the plugin goes on with an
  // empty picture.
  app.backend->snapshotError = twk::SnapshotError::Failed;
  send("Slide1", "slide", {{"direction", "left"}, {"duration", 100}, {"href", "two.html"}});
  // The image view is still made and placed, so the slide has a view to wait on and to remove.
  ASSERT_TRUE(screenshot());
  EXPECT_FALSE(screenshot()->image());
  advance(0.1);
  EXPECT_EQ(answers(), std::vector<TWKPageCallback>{ok("Slide1")});
  EXPECT_EQ(loadedURLs(), std::vector<std::string>{"app://localhost/two.html"});
  EXPECT_FALSE(onPage(screenshot()));
}

TEST_F(NativePageTransitionsTest, ADoubleHeightStatusBarShortensTheSlidePicture) {
  plugin->setWebViewPushedDownPixels(40);
  // Held back, so the frame is still the one given when the picture was placed: 600 less 20.
  send("Slide1", "slide", {{"iosdelay", -1}});
  EXPECT_EQ(screenshot()->frame(), (Rect{{0, 0}, {800, 580}}));
}

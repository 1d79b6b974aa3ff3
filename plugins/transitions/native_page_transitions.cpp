#include "plugins/transitions/native_page_transitions.hpp"

#include "host/view_controller.hpp"
#include "platform/ui/ui_backend.hpp"
#include "platform/ui/window.hpp"
#include "platform/web/web_view.hpp"
#include "plugins/transitions/href_target.hpp"
#include "plugins/transitions/transition_options.hpp"

#include <algorithm>
#include <cmath>

namespace {

const char* const kHrefError = "href must be null, a .html file or a #navigationhash";
constexpr double kDrawerShadowOffset = 5;
constexpr double kDrawerShadowOpacity = 0.5;

bool isLandscape(twk::InterfaceOrientation orientation) {
  return orientation == twk::InterfaceOrientation::LandscapeLeft ||
         orientation == twk::InterfaceOrientation::LandscapeRight;
}

// Takes the rectangle in pixels of the picture, so callers multiply their points by the screen
// scale first.
twk::Image cropped(const twk::Image& image, double x, double y, double width, double height) {
  return image.cropped(twk::Rect{{x, y}, {width, height}});
}

// Puts `view` directly above `sibling`, in the sibling's superview.
void insertAbove(const std::shared_ptr<twk::View>& view, const std::shared_ptr<twk::View>& sibling) {
  auto parent = sibling ? sibling->superview() : nullptr;
  // Without a sibling that is itself on the page there is no place to aim at, and `view` stays
  // wherever it was.
  if (!parent || !view) return;
  // Removal comes before the search: a view already in this parent and in front of the sibling's
  // index would otherwise shift that index by one.
  view->removeFromSuperview();
  const auto& siblings = parent->subviews();
  size_t at = 0;
  while (at < siblings.size() && siblings[at] != sibling) ++at;
  parent->insertSubviewAtIndex(view, at + 1);
}

}  // namespace

NativePageTransitions::NativePageTransitions() : TWKPlugin("NativePageTransitions") {}

const TWKActionTable& NativePageTransitions::actions() const {
  static const auto table = TWKActionTable::of<NativePageTransitions>({
      {"slide", &NativePageTransitions::slide},
      {"flip", &NativePageTransitions::flip},
      {"drawer", &NativePageTransitions::drawer},
      {"fade", &NativePageTransitions::fade},
      {"curl", &NativePageTransitions::curl},
      {"executePendingTransition", &NativePageTransitions::executePendingTransition},
      {"cancelPendingTransition", &NativePageTransitions::cancelPendingTransition},
  });
  return table;
}

void NativePageTransitions::pluginInitialize() {
  // Has to run first, because the height is measured from the transition view found here.
  findTransitionView();
  nonWebViewHeight_ = computeNonWebViewHeight();
}

void NativePageTransitions::dispose() {
  waiting_.clear();
  waitingPreparations_ = 0;
  transitionView_.reset();
  wkWebView_.reset();
  TWKPlugin::dispose();
}

void NativePageTransitions::findTransitionView() {
  auto web = webView();
  // The plugin's own web view is the fallback; a twk::WebView among its siblings replaces it
  // below, the last one found winning. wkWebView_ is filled just in that second case, which is how
  // loadHrefIfPassed knows whose address to read.
  transitionView_ = web;
  wkWebView_.reset();
  auto parent = web ? web->superview() : nullptr;
  if (!parent) return;
  for (const auto& sibling : parent->subviews()) {
    if (!std::dynamic_pointer_cast<twk::WebView>(sibling)) continue;
    wkWebView_ = sibling;
    transitionView_ = sibling;
  }
}

// On the desktop the application's window plays the part of the phone's screen: what of
// the window the web view leaves uncovered is the height the pages move below.
int NativePageTransitions::computeNonWebViewHeight() const {
  auto view = transitionView();
  auto host = hostView();
  auto window = host ? host->window() : nullptr;
  if (!view || !window) return 0;
  const twk::Size screen = window->frame().size;
  const twk::Size own = view->frame().size;
  // Adding both differences makes swapped sides cancel out: a window of 800 x 600 over a view of
  // 800 x 576 gives 1400 - 1376 = 24, and a window of 600 x 800 over a view of 800 x 600 gives 0.
  return static_cast<int>(std::trunc(screen.height + screen.width - own.width - own.height));
}

std::shared_ptr<twk::View> NativePageTransitions::hostView() const {
  auto controller = viewController();
  return controller ? controller->view() : nullptr;
}

NativePageTransitions::Stage NativePageTransitions::stage() const {
  Stage stage;
  auto host = hostView();
  if (!host) return stage;
  auto window = host->window();
  stage.window = window ? window->frame() : host->frame();
  const twk::Size size = host->frame().size;
  stage.width = size.width;
  stage.height = size.height;
  // The orientation alone is not enough: a frame that has already followed the device is wider
  // than high and must not be swapped again. An upright 600 x 800 in landscape becomes 800 x 600,
  // and performFlipTransition uses `turned` to pick the other axis.
  stage.turned = isLandscape(twk::uiBackend().statusBar().orientation()) && size.width < size.height;
  if (stage.turned) {
    std::swap(stage.width, stage.height);
    std::swap(stage.window.size.width, stage.window.size.height);
  }
  return stage;
}

void NativePageTransitions::answer(const CallbackId& callbackId, unsigned status,
                                   const std::optional<std::string>& message) {
  auto delegate = commandDelegate();
  if (!delegate) return;
  delegate->sendPluginResult(message ? TWKPluginResult::resultWithStatusMessageAsString(status, *message)
                                     : TWKPluginResult::resultWithStatus(status),
                             callbackId);
}

bool NativePageTransitions::loadHrefIfPassed(const std::optional<std::string>& href, const CallbackId& callbackId) {
  auto engine = webViewEngine();
  auto web = std::dynamic_pointer_cast<twk::WebView>(wkWebView_.lock());
  std::optional<twk::Url> current = web ? web->URL() : engine ? engine->URL() : std::nullopt;
  const transitions::HrefTarget target = transitions::hrefTarget(href, current);
  if (std::holds_alternative<transitions::Refused>(target)) {
    answer(callbackId, TWKCommandStatusError, kHrefError);
    return false;
  }
  // A target that is neither a refusal nor an address loads nothing and still counts as accepted,
  // so a transition can run on the current page. The load's result is dropped, and the animation
  // does not wait for it.
  if (const auto* url = std::get_if<twk::Url>(&target); url && engine) (void)engine->loadRequest(twk::URLRequest{*url});
  return true;
}

void NativePageTransitions::slide(const TWKInvokedUrlCommand& command) { prepare(Kind::Slide, command); }
void NativePageTransitions::flip(const TWKInvokedUrlCommand& command) { prepare(Kind::Flip, command); }
void NativePageTransitions::drawer(const TWKInvokedUrlCommand& command) { prepare(Kind::Drawer, command); }
void NativePageTransitions::fade(const TWKInvokedUrlCommand& command) { prepare(Kind::Fade, command); }
void NativePageTransitions::curl(const TWKInvokedUrlCommand& command) { prepare(Kind::Curl, command); }

void NativePageTransitions::prepare(Kind kind, const TWKInvokedUrlCommand& command) {
  auto argument = command.argumentAtIndex(0);
  request({Request::Type::Prepare, kind, argument && argument->is_object() ? *argument : Json::object(),
           command.callbackId()});
}

void NativePageTransitions::request(Request request) {
  if (request.type == Request::Type::Prepare) ++waitingPreparations_;
  waiting_.push_back(std::move(request));
  runRequests();
}

void NativePageTransitions::runRequests() {
  while (!takingPicture_ && !waiting_.empty()) {
    Request next = std::move(waiting_.front());
    waiting_.pop_front();
    switch (next.type) {
      case Request::Type::Execute: performPendingTransition(next.callbackId); break;
      case Request::Type::Cancel: cancelPending(next.callbackId); break;
      case Request::Type::Prepare:
        // A later transition replaces this one at once: it runs (its page loads, it
        // answers) without a picture of its own.
        if (--waitingPreparations_ > 0) {
          if (hostView()) prepareWithScreenshot(next.kind, next.options, next.callbackId, std::nullopt);
        } else {
          takePictureFor(std::move(next));
        }
        break;
    }
  }
}

void NativePageTransitions::takePictureFor(Request request) {
  auto host = hostView();
  if (!host) return;
  takingPicture_ = true;
  std::weak_ptr<NativePageTransitions> weak = std::static_pointer_cast<NativePageTransitions>(shared_from_this());
  twk::uiBackend().snapshotView(*host, [weak, request = std::move(request)](twk::SnapshotOutcome outcome) {
    auto self = weak.lock();
    if (!self) return;
    self->takingPicture_ = false;
    // Without a picture the transition still runs: the page gets its navigation and its answer.
    std::optional<twk::Image> screenshot;
    if (auto* image = std::get_if<twk::Image>(&outcome)) screenshot = std::move(*image);
    self->prepareWithScreenshot(request.kind, request.options, request.callbackId, std::move(screenshot));
    self->runRequests();
  });
}

bool NativePageTransitions::Running::close() {
  if (finished) return false;
  finished = true;
  if (auto ending = std::exchange(end, {})) ending();
  return true;
}

std::shared_ptr<NativePageTransitions::Running> NativePageTransitions::begin(const CallbackId& callbackId,
                                                                             std::function<void()> end) {
  running_ = std::make_shared<Running>(Running{callbackId, std::move(end), false});
  return running_;
}

void NativePageTransitions::finish(std::shared_ptr<Running> running) {
  if (running_ == running) running_.reset();
  if (running->close()) answer(running->callbackId, TWKCommandStatusOK);
}

std::function<void()> NativePageTransitions::finisher(const std::shared_ptr<Running>& running) {
  std::weak_ptr<NativePageTransitions> weak = std::static_pointer_cast<NativePageTransitions>(shared_from_this());
  return [weak, running] {
    if (auto self = weak.lock()) {
      self->finish(running);
    } else {
      running->close();
    }
  };
}

void NativePageTransitions::prepareWithScreenshot(Kind kind, const Json& options, const CallbackId& callbackId,
                                                  std::optional<twk::Image> screenshot) {
  if (!hostView()) return;
  // The desktop's window changes size at will: the uncovered height is taken afresh.
  findTransitionView();
  nonWebViewHeight_ = computeNonWebViewHeight();
  if (running_) finish(running_);
  // A picture still waiting for its transition is out of date now, and so is the one an
  // opened drawer left beside it, unless this transition closes the drawer over it.
  const bool closesDrawer = kind == Kind::Drawer && transitions::text(options, "action") != "open";
  const bool drawerPictureShown = screenShotImageView_ && screenShotImageView_->superview();
  if (overlayPrepared_ || (kind == Kind::Slide && options_[index(Kind::Slide)]) ||
      (drawerPictureShown && !closesDrawer)) {
    Overlay{screenShotImageView_, screenShotImageViewTop_, screenShotImageViewBottom_}.remove();
  }
  switch (kind) {
    case Kind::Slide: placeSlideScreenshot(options, std::move(screenshot)); break;
    case Kind::Drawer: placeDrawerScreenshot(options, std::move(screenshot)); break;
    case Kind::Flip:
    case Kind::Fade:
    case Kind::Curl: placeWindowScreenshot(std::move(screenshot)); break;
  }
  overlayPrepared_ = true;
  if (!loadHrefIfPassed(transitions::text(options, "href"), callbackId)) {
    clearOverlay();
    return;
  }
  options_[index(kind)] = options;
  if (transitions::number(options, "iosdelay") < 0) {
    answer(callbackId, TWKCommandStatusOK);
    return;
  }
  perform(kind, callbackId);
}

void NativePageTransitions::placeSlideScreenshot(const Json& options, std::optional<twk::Image> screenshot) {
  const std::string direction = transitions::text(options, "direction").value_or("");
  const double top = transitions::number(options, "fixedPixelsTop");
  const double bottom = transitions::number(options, "fixedPixelsBottom");
  auto host = hostView();
  // Saved once until it is restored. A second slide starting before the first has ended would
  // otherwise record the black set below as the original colour.
  if (!originalColorSaved_) {
    originalColor_ = host->backgroundColor();
    originalColorSaved_ = true;
  }
  host->setBackgroundColor(twk::Color::black());
  // A closing drawer puts a shadow on the web view and leaves it there; a slide starts without it.
  if (auto target = transitionView()) target->setShadow(std::nullopt);

  const Stage stage = this->stage();
  // With 40 pixels pushed down the picture is 20 shorter, so a window height of 600 gives 580.
  const twk::Rect frame{
      stage.window.origin,
      {stage.window.size.width, stage.window.size.height - (webViewPushedDownPixels_ == 40 ? 20 : 0)}};
  screenShotImageView_ = std::make_shared<twk::ImageView>(frame);
  screenShotImageView_->setImage(screenshot);
  screenShotImageViewTop_.reset();
  screenShotImageViewBottom_.reset();

  const double screenScale = twk::uiBackend().mainScreen().scale;
  // Frames are in points and crop rectangles in pixels; this factor converts between them.
  const double scale = screenScale == 3 ? 3 : screenScale == 2 ? 2 : 1;
  const double n = nonWebViewHeight_;
  const twk::Size picture = screenshot ? screenshot->size() : frame.size;
  if ((top > 0 || n > 0) && direction == "down" && screenshot) {
    // Moving down, the picture must not carry the header along, so it is cut below it. With top
    // 50, n 24 and a picture 600 high at scale 2, the frame starts at 74 with height 526, and the
    // crop at pixel 148 with height 1052.
    screenShotImageView_ = std::make_shared<twk::ImageView>(
        twk::Rect{{0, top + n}, {picture.width, picture.height - n - top}},
        cropped(*screenshot, 0, scale * (top + n), scale * picture.width, scale * (picture.height - n - top)));
  }
  // The picture goes in before the slices: insertAbove does nothing for a sibling that has no
  // superview, and slices may be placed relative to this picture.
  insertAbove(screenShotImageView_, transitionView());

  // For left and up the animation sends the picture behind the page, so the slices are anchored to
  // the page and stay over it. For other directions they lie over the picture.
  const bool belowTheScreenshot = direction == "left" || direction == "up";
  auto placeSlice = [&](const std::shared_ptr<twk::ImageView>& slice) {
    insertAbove(slice, belowTheScreenshot ? transitionView() : screenShotImageView_);
  };
  if (top > 0 && screenshot) {
    screenShotImageViewTop_ =
        std::make_shared<twk::ImageView>(twk::Rect{{0, n}, {picture.width, top}},
                                         cropped(*screenshot, 0, scale * n, scale * picture.width, scale * top));
    placeSlice(screenShotImageViewTop_);
  }
  if (bottom > 0 && screenshot) {
    // The footer is measured from the picture's lower edge: 40 points of 600 start at 560, which
    // is pixel 1120 at scale 2.
    screenShotImageViewBottom_ = std::make_shared<twk::ImageView>(
        twk::Rect{{0, picture.height - bottom}, {picture.width, bottom}},
        cropped(*screenshot, 0, scale * (picture.height - bottom), scale * picture.width, scale * bottom));
    placeSlice(screenShotImageViewBottom_);
  }
}

void NativePageTransitions::placeWindowScreenshot(std::optional<twk::Image> screenshot) {
  auto host = hostView();
  auto window = host ? host->window() : nullptr;
  screenShotImageView_ = std::make_shared<twk::ImageView>(window ? window->frame() : host->frame());
  screenShotImageView_->setImage(std::move(screenshot));
  insertAbove(screenShotImageView_, transitionView());
}

void NativePageTransitions::placeDrawerScreenshot(const Json& options, std::optional<twk::Image> screenshot) {
  const Stage stage = this->stage();
  const bool open = transitions::text(options, "action") == "open";
  const twk::Shadow shadow{twk::Color::black(), {0, kDrawerShadowOffset}, kDrawerShadowOpacity};
  // Opening makes a new view. Closing takes over the one the opened drawer left as a strip,
  // stretches it back to the full window and gives it the new picture, keeping its place among the
  // subviews.
  if (!screenShotImageView_ || open) screenShotImageView_ = std::make_shared<twk::ImageView>(stage.window);
  screenShotImageView_->setFrame(stage.window);
  if (open) screenShotImageView_->setShadow(shadow);
  screenShotImageView_->setImage(std::move(screenshot));
  if (open) {
    insertAbove(screenShotImageView_, transitionView());
  } else if (auto target = transitionView()) {
    // The shadow belongs to whichever view moves: the picture when opening, the page when closing.
    target->setShadow(shadow);
  }
}

void NativePageTransitions::restoreOriginalColor() {
  // Makes a repeated call harmless to the colour, and lets clearOverlay call this for kinds that
  // never changed it.
  if (!originalColorSaved_) return;
  if (auto host = hostView()) host->setBackgroundColor(originalColor_);
  originalColorSaved_ = false;
}

void NativePageTransitions::Overlay::remove() const {
  for (const auto& view : {screenshot, top, bottom}) {
    if (!view) continue;
    view->removeFromSuperview();
    view->setImage(std::nullopt);
  }
}

void NativePageTransitions::clearOverlay() {
  // The members keep pointing at the removed views, so the accessors still return them afterwards.
  Overlay{screenShotImageView_, screenShotImageViewTop_, screenShotImageViewBottom_}.remove();
  overlayPrepared_ = false;
  restoreOriginalColor();
}

// The completion answer goes to this command: the held-back action had its answer already.
void NativePageTransitions::executePendingTransition(const TWKInvokedUrlCommand& command) {
  request({Request::Type::Execute, Kind::Slide, nullptr, command.callbackId()});
}

void NativePageTransitions::cancelPendingTransition(const TWKInvokedUrlCommand& command) {
  request({Request::Type::Cancel, Kind::Slide, nullptr, command.callbackId()});
}

void NativePageTransitions::performPendingTransition(const CallbackId& callbackId) {
  for (Kind kind : {Kind::Slide, Kind::Flip, Kind::Drawer, Kind::Fade, Kind::Curl}) {
    if (!options_[index(kind)]) continue;
    perform(kind, callbackId);
    return;
  }
}

void NativePageTransitions::cancelPending(const CallbackId& callbackId) {
  for (auto& options : options_) options.reset();
  clearOverlay();
  answer(callbackId, TWKCommandStatusOK);
}

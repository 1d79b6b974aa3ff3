// Performing the prepared transitions: the movements, their timing and their answers.
#include "plugins/transitions/native_page_transitions.hpp"

#include "host/color_string.hpp"
#include "platform/foundation/run_loop.hpp"
#include "platform/ui/animation.hpp"
#include "platform/ui/view_transition.hpp"
#include "plugins/transitions/transition_options.hpp"

#include <algorithm>

namespace {

using transitions::number;
using transitions::seconds;
using transitions::text;
using twk::ViewTransitionStyle;

const char* const kFlipDirectionError = "direction should be one of up|down|left|right";
const char* const kCurlDirectionError = "direction should be one of up|down";
// How far an opened drawer leaves the old page in view.
constexpr double kDrawerStrip = 44;
// Seconds that a closing drawer's page stays beneath the picture before it is raised above it.
constexpr double kDrawerFrontDelay = 0.05;
// The page underneath a slide is dimmed to this (a single-precision value).
constexpr double kDimmedAlpha = static_cast<double>(0.4f);

// The delay before an animation: a held-back transition's negative one counts as none.
double delaySeconds(const Json& options) { return seconds(options, "iosdelay"); }

}  // namespace

// Each method called here empties its own options slot before animating, so the same transition
// cannot be executed twice.
void NativePageTransitions::perform(Kind kind, const CallbackId& callbackId) {
  switch (kind) {
    case Kind::Slide: return performSlideTransition(callbackId);
    case Kind::Flip: return performFlipTransition(callbackId);
    case Kind::Drawer: return performDrawerTransition(callbackId);
    case Kind::Fade: return performFadeTransition(callbackId);
    case Kind::Curl: return performCurlTransition(callbackId);
  }
}

void NativePageTransitions::performSlideTransition(const CallbackId& callbackId) {
  const Json options = options_[index(Kind::Slide)].value_or(Json::object());
  options_[index(Kind::Slide)].reset();
  overlayPrepared_ = false;
  const Overlay overlay{screenShotImageView_, screenShotImageViewTop_, screenShotImageViewBottom_};
  auto host = hostView();
  auto target = transitionView();
  if (!host || !overlay.screenshot) return;

  const double d = seconds(options, "duration");
  const double l = delaySeconds(options);
  const double p = number(options, "slidePixels");
  const double f = static_cast<int>(std::clamp(number(options, "slowdownfactor"), -1e9, 1e9));
  const double top = number(options, "fixedPixelsTop");
  const std::string direction = text(options, "direction").value_or("");
  const Stage stage = this->stage();
  const double width = stage.width, height = stage.height, n = nonWebViewHeight_;

  double x = 0, y = 0, c = 1, k = 1, s = n;
  if (direction == "left") {
    x = -width, c = f;
  } else if (direction == "right") {
    x = width, k = f;
  } else if (direction == "up") {
    y = n - height / f, c = f, s = height;
  } else if (direction == "down") {
    y = height + n, k = f, s = n - height / f;
  }
  const bool leftOrUp = direction == "left" || direction == "up";

  std::weak_ptr<NativePageTransitions> weak = std::static_pointer_cast<NativePageTransitions>(shared_from_this());
  // The picture and the fixed slices go together, after the delay and the duration.
  auto finish = finisher(begin(callbackId, [weak, overlay] {
    overlay.remove();
    if (auto self = weak.lock()) self->restoreOriginalColor();
  }));

  // The old page's picture.
  if (c < 1) {
    host->sendSubviewToBack(overlay.screenshot);
    twk::mainRunLoop().postDelayed(d + l, finish);
  } else {
    twk::animate(
        d, l,
        [&] {
          if (leftOrUp) host->sendSubviewToBack(overlay.screenshot);
          if (p >= 1) overlay.screenshot->setAlpha(0);
          overlay.screenshot->setFrame({{x / c, p < 1 ? y : p + top}, {width, height}});
        },
        [finish](bool) { finish(); });
  }
  if (f != 1 && leftOrUp) {
    twk::animate(d, l, [&] { overlay.screenshot->setAlpha(p < 1 ? kDimmedAlpha : 1); });
  }

  // The new page. The web view is never clipped to a header of its own, so a fixed
  // header only stays in place as the picture's slice.
  if (target && k > 0) {
    if (p > 0) {
      target->setAlpha(0);
      if (auto parent = target->superview()) parent->bringSubviewToFront(target);
    }
    target->setFrame({{-x / k, p < 1 ? s : p}, {width, height - n}});
    twk::animate(d, l, [&] {
      target->setFrame({{0, n}, {width, height - n}});
      if (p > 0) target->setAlpha(1);
    });
  }
  if (target && p < 1 && f != 1 && (direction == "right" || direction == "down")) {
    target->setAlpha(kDimmedAlpha);
    twk::animate(d, l, [&] { target->setAlpha(1); });
  }
}

void NativePageTransitions::runViewTransition(const Json& options, const CallbackId& callbackId,
                                              ViewTransitionStyle style, const std::optional<twk::Color>& background) {
  overlayPrepared_ = false;
  const double duration = seconds(options, "duration");
  auto host = hostView();
  auto grandparent = host ? host->superview() : nullptr;
  if (background && grandparent) grandparent->setBackgroundColor(background);
  const Overlay laidDown{screenShotImageView_, nullptr, nullptr};
  // The host view keeps its transition, and with it this ending, until the transition
  // ends: the ending holds the views weakly, so that no cycle outlives a transition that
  // never ends.
  auto running = begin(callbackId, [weakHost = std::weak_ptr<twk::View>(host),
                                    weakGrandparent = std::weak_ptr<twk::View>(grandparent), background, laidDown] {
    laidDown.remove();
    if (auto host = weakHost.lock()) twk::endTransitionWithView(host);
    auto grandparent = weakGrandparent.lock();
    if (background && grandparent) grandparent->setBackgroundColor(twk::Color::black());
  });
  twk::mainRunLoop().postDelayed(
      delaySeconds(options), [host, laidDown, duration, style, running, finish = finisher(running)] {
        if (running->finished) return;  // a later transition came first
        // The transition keeps its own picture of the old page: the laid-down one can go at once.
        twk::mainRunLoop().postDelayed(duration * 0.5 / 1000, [laidDown] { laidDown.remove(); });
        if (!host) return;
        twk::transitionWithView(host, duration, style, [finish](bool) { finish(); });
      });
}

void NativePageTransitions::performFlipTransition(const CallbackId& callbackId) {
  const Json options = options_[index(Kind::Flip)].value_or(Json::object());
  options_[index(Kind::Flip)].reset();
  const std::string direction = text(options, "direction").value_or("");
  const bool turned = stage().turned;
  std::optional<ViewTransitionStyle> style;
  // When the frame has not followed the device, the axis shifts by a quarter turn: right is
  // FlipFromLeft normally and FlipFromTop when turned.
  if (direction == "right") style = turned ? ViewTransitionStyle::FlipFromTop : ViewTransitionStyle::FlipFromLeft;
  if (direction == "left") style = turned ? ViewTransitionStyle::FlipFromBottom : ViewTransitionStyle::FlipFromRight;
  if (direction == "up") style = turned ? ViewTransitionStyle::FlipFromRight : ViewTransitionStyle::FlipFromTop;
  if (direction == "down") style = turned ? ViewTransitionStyle::FlipFromLeft : ViewTransitionStyle::FlipFromBottom;
  if (!style) {
    // The picture was laid down before the direction was looked at, so a refusal has to take it
    // off again.
    clearOverlay();
    answer(callbackId, TWKCommandStatusError, kFlipDirectionError);
    return;
  }
  std::optional<twk::Color> background;
  // Without this option the colour stays empty, and the view behind the host is not recoloured at
  // the start or the end.
  if (auto hex = text(options, "backgroundColor")) background = colorFromHexString(*hex);
  runViewTransition(options, callbackId, *style, background);
}

void NativePageTransitions::performFadeTransition(const CallbackId& callbackId) {
  const Json options = options_[index(Kind::Fade)].value_or(Json::object());
  options_[index(Kind::Fade)].reset();
  runViewTransition(options, callbackId, ViewTransitionStyle::CrossDissolve, std::nullopt);
}

void NativePageTransitions::performCurlTransition(const CallbackId& callbackId) {
  const Json options = options_[index(Kind::Curl)].value_or(Json::object());
  options_[index(Kind::Curl)].reset();
  const std::string direction = text(options, "direction").value_or("");
  // A curl takes just two directions and, unlike a flip, does not depend on whether the stage is
  // turned.
  if (direction != "up" && direction != "down") {
    clearOverlay();
    answer(callbackId, TWKCommandStatusError, kCurlDirectionError);
    return;
  }
  runViewTransition(options, callbackId,
                    direction == "up" ? ViewTransitionStyle::CurlUp : ViewTransitionStyle::CurlDown, std::nullopt);
}

void NativePageTransitions::performDrawerTransition(const CallbackId& callbackId) {
  const Json options = options_[index(Kind::Drawer)].value_or(Json::object());
  options_[index(Kind::Drawer)].reset();
  overlayPrepared_ = false;
  const double d = seconds(options, "duration");
  const double l = delaySeconds(options);
  const bool fromRight = text(options, "origin") == "right";
  const Stage stage = this->stage();
  const double m = stage.width, height = stage.height, n = nonWebViewHeight_;
  const double aside = fromRight ? kDrawerStrip - m : m - kDrawerStrip;
  auto screenshot = screenShotImageView_;

  if (text(options, "action") == "open") {
    // The picture stays, a strip of it beside the drawer, until the drawer closes.
    twk::animate(
        d, l,
        [&] {
          if (screenshot) screenshot->setFrame({{aside, 0}, {m, height}});
        },
        [finish = finisher(begin(callbackId, {}))](bool) { finish(); });
    return;
  }
  auto target = transitionView();
  if (!target) return;
  target->setFrame({{aside, n}, {m, height - n}});
  twk::mainRunLoop().postDelayed(kDrawerFrontDelay, [weak = std::weak_ptr<twk::View>(target)] {
    auto view = weak.lock();
    if (auto parent = view ? view->superview() : nullptr) parent->bringSubviewToFront(view);
  });
  twk::animate(
      d, l,
      [&] {
        target->setFrame({{0, n}, {m, height - n}});
      },
      [finish = finisher(begin(callbackId, [laidDown = Overlay{screenshot, nullptr, nullptr}] { laidDown.remove(); }))](
          bool) { finish(); });
}

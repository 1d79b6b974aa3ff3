#pragma once
// Native page transitions: a picture of the page is laid over the web view, the web view
// goes to the next page (or hash), and the picture animates away while the web view comes
// in: slide, flip, drawer, fade or curl. A transition asked for with a negative `iosdelay`
// is held back, picture shown, until the page calls `executePendingTransition` (after the
// new page has drawn itself) or drops it with `cancelPendingTransition`.
//
// Each animation answers the command that started it (or the one that executed it).
// One picture of the page is taken at a time: commands that come while it is being taken
// (executing or cancelling the transition it is for, or further transitions) wait for it
// and then run in the order they came, and of several transitions waiting only the last
// waits for a picture of its own; the others run at once without one. A transition whose
// picture is laid down finishes the one still running (answered then), so at most one
// transition's pictures are over the page; every picture is let go when its transition
// ends.
#include "host/plugin.hpp"
#include "platform/ui/color.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/image_view.hpp"

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class NativePageTransitions : public TWKPlugin {
 public:
  enum class Kind { Slide, Flip, Drawer, Fade, Curl };

  NativePageTransitions();

  const TWKActionTable& actions() const override;
  void pluginInitialize() override;
  // Forgets the transition view and the web view, then the base disposal.
  void dispose() override;

  void slide(const TWKInvokedUrlCommand& command);
  void flip(const TWKInvokedUrlCommand& command);
  void drawer(const TWKInvokedUrlCommand& command);
  void fade(const TWKInvokedUrlCommand& command);
  void curl(const TWKInvokedUrlCommand& command);
  void executePendingTransition(const TWKInvokedUrlCommand& command);
  void cancelPendingTransition(const TWKInvokedUrlCommand& command);

  int nonWebViewHeight() const { return nonWebViewHeight_; }
  int webViewPushedDownPixels() const { return webViewPushedDownPixels_; }
  void setWebViewPushedDownPixels(int pixels) { webViewPushedDownPixels_ = pixels; }
  // The options of the transition of that kind prepared and not yet performed.
  const std::optional<Json>& options(Kind kind) const { return options_[index(kind)]; }
  const std::shared_ptr<twk::ImageView>& screenShotImageView() const { return screenShotImageView_; }
  const std::shared_ptr<twk::ImageView>& screenShotImageViewTop() const { return screenShotImageViewTop_; }
  const std::shared_ptr<twk::ImageView>& screenShotImageViewBottom() const { return screenShotImageViewBottom_; }
  std::shared_ptr<twk::View> transitionView() const { return transitionView_.lock(); }

 private:
  // The pictures one transition laid over the web view.
  struct Overlay {
    std::shared_ptr<twk::ImageView> screenshot, top, bottom;
    void remove() const;
  };
  // The host view's frame size and the window's frame, turned when the device is in
  // landscape and the frame has not followed yet.
  struct Stage {
    double width = 0, height = 0;
    twk::Rect window;
    bool turned = false;
  };
  using CallbackId = std::optional<std::string>;
  // What the page asked for while a picture was being taken.
  struct Request {
    enum class Type { Prepare, Execute, Cancel } type = Type::Prepare;
    Kind kind = Kind::Slide;
    Json options;
    CallbackId callbackId;
  };
  // A transition under way: whom it answers, and what its end does before the answer.
  struct Running {
    CallbackId callbackId;
    std::function<void()> end;
    bool finished = false;
    // Runs the end once (letting go of what it holds); false when it had run already.
    bool close();
  };

  static size_t index(Kind kind) { return static_cast<size_t>(kind); }
  std::shared_ptr<twk::View> hostView() const;
  Stage stage() const;
  void findTransitionView();
  int computeNonWebViewHeight() const;
  void answer(const CallbackId& callbackId, unsigned status, const std::optional<std::string>& message = {});
  // Answers the refusal and returns false for an href of none of the three forms.
  bool loadHrefIfPassed(const std::optional<std::string>& href, const CallbackId& callbackId);

  void request(Request request);
  // Runs the waiting requests in order until one needs a picture that is not there yet.
  void runRequests();
  void takePictureFor(Request request);
  // The transition now under way, ending with `end` and its answer.
  std::shared_ptr<Running> begin(const CallbackId& callbackId, std::function<void()> end);
  // Ends a transition and answers it, once, whether its animation is over or not.
  void finish(std::shared_ptr<Running> running);
  // What an animation's end calls.
  std::function<void()> finisher(const std::shared_ptr<Running>& running);

  void prepare(Kind kind, const TWKInvokedUrlCommand& command);
  void prepareWithScreenshot(Kind kind, const Json& options, const CallbackId& callbackId,
                             std::optional<twk::Image> screenshot);
  void placeSlideScreenshot(const Json& options, std::optional<twk::Image> screenshot);
  void placeWindowScreenshot(std::optional<twk::Image> screenshot);
  void placeDrawerScreenshot(const Json& options, std::optional<twk::Image> screenshot);
  void restoreOriginalColor();
  // Takes the pictures off the page and gives the host its colour back.
  void clearOverlay();

  void perform(Kind kind, const CallbackId& callbackId);
  void performSlideTransition(const CallbackId& callbackId);
  void performFlipTransition(const CallbackId& callbackId);
  void performDrawerTransition(const CallbackId& callbackId);
  void performFadeTransition(const CallbackId& callbackId);
  void performCurlTransition(const CallbackId& callbackId);
  void performPendingTransition(const CallbackId& callbackId);
  void cancelPending(const CallbackId& callbackId);
  // Flip, fade and curl: the host view's look turns to the page's after the delay.
  void runViewTransition(const Json& options, const CallbackId& callbackId, twk::ViewTransitionStyle style,
                         const std::optional<twk::Color>& background);

  int nonWebViewHeight_ = 0;
  int webViewPushedDownPixels_ = 0;
  std::array<std::optional<Json>, 5> options_;
  bool originalColorSaved_ = false;
  std::optional<twk::Color> originalColor_;
  std::shared_ptr<twk::ImageView> screenShotImageView_;
  std::shared_ptr<twk::ImageView> screenShotImageViewTop_;
  std::shared_ptr<twk::ImageView> screenShotImageViewBottom_;
  // Whether the pictures above belong to a transition not yet performed.
  bool overlayPrepared_ = false;
  std::deque<Request> waiting_;
  size_t waitingPreparations_ = 0;
  bool takingPicture_ = false;
  std::shared_ptr<Running> running_;
  std::weak_ptr<twk::View> transitionView_;
  std::weak_ptr<twk::View> wkWebView_;
};

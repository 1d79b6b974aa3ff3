#pragma once
// Views: rectangles of the window with their own content and subviews. The view tree
// is a model; a backend mirrors it in real widgets through a `ViewBacking`, told of
// every visible change.
#include "platform/ui/color.hpp"
#include "platform/ui/geometry.hpp"
#include "platform/ui/gesture_recognizer.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace twk {

class View;
class ViewController;
class Window;
struct AnimationGroup;

// Which edges and sizes follow the superview when it resizes.
enum AutoresizingMask : unsigned {
  AutoresizingNone = 0,
  AutoresizingFlexibleLeftMargin = 1u << 0,
  AutoresizingFlexibleWidth = 1u << 1,
  AutoresizingFlexibleRightMargin = 1u << 2,
  AutoresizingFlexibleTopMargin = 1u << 3,
  AutoresizingFlexibleHeight = 1u << 4,
  AutoresizingFlexibleBottomMargin = 1u << 5,
};

enum class ViewProperty {
  Frame,
  Hidden,
  Alpha,
  BackgroundColor,
  Subviews,
  GestureRecognizers,
  Shadow,
  Contents,
  Transition
};

// A soft shadow drawn under a view, outside its frame.
struct Shadow {
  Color color = Color::black();
  Size offset;
  double opacity = 0;
  double radius = 3;
  bool operator==(const Shadow&) const = default;
};

enum class ViewTransitionStyle {
  FlipFromLeft,
  FlipFromRight,
  FlipFromTop,
  FlipFromBottom,
  CurlUp,
  CurlDown,
  CrossDissolve
};

// A running change of a whole view's look (view_transition.hpp): what the view showed
// when it began turns into what it shows now.
struct ViewTransition {
  ViewTransitionStyle style = ViewTransitionStyle::CrossDissolve;
  double start = 0;
  double duration = 0;
  // 0 at the start, 1 at the end and after.
  double progress(double now) const;
};

// A running change of an animatable property: from the on-screen value when it began
// to the model value, linearly over `duration` seconds of the main run loop's clock.
struct PropertyAnimation {
  double start = 0;
  double duration = 0;
  double fromAlpha = 1;
  Rect fromFrame;
  std::optional<Color> fromBackgroundColor;
  std::shared_ptr<AnimationGroup> group;

  // 0 at the start, 1 at the end and after.
  double progress(double now) const;
};

class ViewBacking {
 public:
  virtual ~ViewBacking() = default;
  // After the model changed. During an animation, `view.animation(property)` tells
  // from where and for how long.
  virtual void viewDidChange(View& view, ViewProperty property) = 0;
  // Whatever of the view's controls has the keyboard gives it up (not the page of a web
  // view: that is the web view's own to end); true when one had it.
  virtual bool releaseKeyboard() { return false; }
};

class View : public std::enable_shared_from_this<View> {
 public:
  View() = default;
  explicit View(Rect frame) : frame_(frame) {}
  virtual ~View();
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  Rect frame() const { return frame_; }
  // Resizes the subviews by their autoresizing masks, and lays out when the size changed.
  void setFrame(Rect frame);
  // The view's own coordinates: origin 0, 0 and the frame's size.
  Rect bounds() const { return {{0, 0}, frame_.size}; }

  bool isHidden() const { return hidden_; }
  void setHidden(bool hidden);
  double alpha() const { return alpha_; }
  // Clamped to 0...1.
  void setAlpha(double alpha);
  const std::optional<Color>& backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(std::optional<Color> color);

  // Absent: no shadow.
  const std::optional<Shadow>& shadow() const { return shadow_; }
  void setShadow(std::optional<Shadow> shadow);

  // The view transition running on the view, if any.
  const std::optional<ViewTransition>& transition() const { return transition_; }

  unsigned autoresizingMask() const { return autoresizingMask_; }
  void setAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }
  bool autoresizesSubviews() const { return autoresizesSubviews_; }
  void setAutoresizesSubviews(bool autoresizes) { autoresizesSubviews_ = autoresizes; }

  // Back to front.
  const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
  std::shared_ptr<View> superview() const { return superview_.lock(); }
  // The window the view is in, or null.
  std::shared_ptr<Window> window();
  bool isDescendantOf(const View& ancestor) const;

  // Each of these first takes the view out of its old superview.
  void addSubview(const std::shared_ptr<View>& view);
  void insertSubviewAtIndex(const std::shared_ptr<View>& view, size_t index);
  void sendSubviewToBack(const std::shared_ptr<View>& view);
  void bringSubviewToFront(const std::shared_ptr<View>& view);
  void removeFromSuperview();

  // The view owns its recognizers; one is attached to one view at a time.
  const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return gestureRecognizers_; }
  void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);

  // Lays out the subviews now: the owning view controller's will/did-layout events
  // around `layoutSubviews`.
  void layoutIfNeeded();
  // Lays out on a later turn of the main run loop (once, however often it is asked).
  void setNeedsLayout();

  // The values on screen: the model values, or where a running animation is now.
  double presentationAlpha() const;
  Rect presentationFrame() const;
  std::optional<Color> presentationBackgroundColor() const;
  // The running animation of a property, if any.
  const PropertyAnimation* animation(ViewProperty property) const;

  const std::shared_ptr<ViewBacking>& backing() const { return backing_; }
  void setBacking(std::shared_ptr<ViewBacking> backing) { backing_ = std::move(backing); }

  // The view's scroll view when it has one (a web view does), else null.
  virtual std::shared_ptr<View> scrollView() { return nullptr; }
  // Ends editing in the view and its subviews: whatever takes typed text gives up the
  // keyboard. True when something did (a plain view has nothing to give up itself).
  virtual bool endEditing(bool force);

 protected:
  // Subclasses place their subviews here; the base leaves them where they are.
  virtual void layoutSubviews() {}
  // Subclasses that draw content of their own tell the backing it changed.
  void contentsChanged() { changed(ViewProperty::Contents); }

 private:
  friend class ViewController;
  friend void transitionWithView(const std::shared_ptr<View>&, double, ViewTransitionStyle, std::function<void(bool)>);
  friend void endTransitionWithView(const std::shared_ptr<View>&);
  void changed(ViewProperty property);
  void autoresizeSubviews(Size oldSize);
  void detachFromSuperview();
  // Records an animation when an animation block is open, else ends a running one.
  void beginChange(ViewProperty property);
  double now() const;

  Rect frame_;
  bool hidden_ = false;
  double alpha_ = 1;
  std::optional<Color> backgroundColor_;
  unsigned autoresizingMask_ = AutoresizingNone;
  bool autoresizesSubviews_ = true;
  bool layoutPending_ = false;
  std::vector<std::shared_ptr<View>> subviews_;
  std::vector<std::shared_ptr<GestureRecognizer>> gestureRecognizers_;
  std::weak_ptr<View> superview_;
  std::weak_ptr<ViewController> viewController_;
  std::shared_ptr<ViewBacking> backing_;
  std::optional<Shadow> shadow_;
  std::optional<ViewTransition> transition_;
  unsigned transitionNumber_ = 0;
  std::optional<PropertyAnimation> alphaAnimation_, frameAnimation_, colorAnimation_;
};

}  // namespace twk

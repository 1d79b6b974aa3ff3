#pragma once
// Mirrors the view model in GTK widgets. Every view of a presented window gets a
// backing holding its widget: a web view its WebKitWebView, any other view a view
// widget (gtk_view_widget.hpp). The backing keeps the widget's visibility, opacity,
// background, place and children in step with the model, and plays the model's
// animations frame by frame.
//
// Hidden views and views whose on-screen alpha is below 0.01 take no pointer input, so
// a faded-out view over another (the launch view over the web view) lets it through.
#include "platform/ui/view.hpp"

#include <functional>
#include <memory>

typedef struct _GtkWidget GtkWidget;
typedef struct _GdkFrameClock GdkFrameClock;

namespace twk {

class GtkWebView;

// What a window's backings tell the window's owner.
struct GtkViewTreeObserver {
  // A web view's widget joined the tree.
  std::function<void(GtkWebView& webView)> webViewAttached;
};

class GtkViewBacking : public ViewBacking, public std::enable_shared_from_this<GtkViewBacking> {
 public:
  // The backing of `view`, made with those of all its subviews when it has none, and
  // set as the view's backing.
  static std::shared_ptr<GtkViewBacking> attach(View& view, std::shared_ptr<GtkViewTreeObserver> observer);
  // Takes the backings off `view` and its subviews; their widgets leave their parents.
  static void detach(View& view);

  ~GtkViewBacking() override;
  GtkViewBacking(const GtkViewBacking&) = delete;
  GtkViewBacking& operator=(const GtkViewBacking&) = delete;

  GtkWidget* widget() const { return widget_; }

  void viewDidChange(View& view, ViewProperty property) override;
  // Without a focus widget the window hands the keyboard back to the page (gtk_focus.hpp).
  bool releaseKeyboard() override;

  // Whether a property of the view is being animated now.
  static bool isAnimating(const View& view);

 private:
  GtkViewBacking(GtkWidget* widget, bool holdsChildren, std::shared_ptr<GtkViewTreeObserver> observer);

  // Applies every property of the model at once.
  void applyAll(View& view);
  void applyVisibility(View& view);
  void applyBackground(View& view);
  void placeInParent();
  void syncSubviews(View& view);
  // Plays running animations on the widget's frame clock until they end.
  void followAnimations(View& view);
  static int onTick(GtkWidget* widget, GdkFrameClock* clock, void* backing);

  GtkWidget* widget_;
  bool holdsChildren_;
  std::shared_ptr<GtkViewTreeObserver> observer_;
  unsigned tick_ = 0;
};

}  // namespace twk

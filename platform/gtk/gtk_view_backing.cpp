#include "platform/gtk/gtk_view_backing.hpp"

#include "platform/gtk/gtk_controls.hpp"
#include "platform/gtk/gtk_gesture_recognizers.hpp"
#include "platform/gtk/gtk_view_widget.hpp"
#include "platform/gtk/gtk_web_view.hpp"

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <algorithm>

namespace twk {
namespace {

// Below this on-screen alpha a view counts as invisible to the pointer.
constexpr double kMinimumAlphaForInput = 0.01;

GdkRGBA rgbaOf(const Color& color) {
  return {static_cast<float>(color.red), static_cast<float>(color.green), static_cast<float>(color.blue),
          static_cast<float>(color.alpha)};
}

// A window keeps its own pointer to its child, so the child has to be cleared through the window;
// elsewhere a plain unparent does. Either way the parent's reference goes, so the caller must hold
// one if it still needs the widget.
void removeFromParent(GtkWidget* widget) {
  GtkWidget* parent = gtk_widget_get_parent(widget);
  if (!parent) return;
  if (GTK_IS_WINDOW(parent)) {
    gtk_window_set_child(GTK_WINDOW(parent), nullptr);
  } else {
    gtk_widget_unparent(widget);
  }
}

}  // namespace

GtkViewBacking::GtkViewBacking(GtkWidget* widget, bool holdsChildren, std::shared_ptr<GtkViewTreeObserver> observer)
    : widget_(widget), holdsChildren_(holdsChildren), observer_(std::move(observer)) {}

// The view must be owned by a shared_ptr. A view that already has a backing keeps it unchanged,
// and the observer passed here is then not used.
std::shared_ptr<GtkViewBacking> GtkViewBacking::attach(View& view, std::shared_ptr<GtkViewTreeObserver> observer) {
  if (auto existing = std::dynamic_pointer_cast<GtkViewBacking>(view.backing())) return existing;
  auto shared = view.shared_from_this();
  auto* webView = dynamic_cast<GtkWebView*>(&view);
  GtkWidget* widget = nullptr;
  GtkWidget* control = webView ? nullptr : gtkControlWidgetNew(shared);
  if (webView) {
    // The web view object already owns its widget, so a second reference is added. The new widgets
    // below start out floating and are sunk instead. In each case the backing ends up with one
    // reference, which its destructor gives back.
    widget = GTK_WIDGET(g_object_ref(webView->widget()));
    // The model decides the size: whatever size the web view asked for at its creation goes.
    gtk_widget_set_size_request(widget, -1, -1);
    gtkWidgetSetView(widget, shared);
  } else if (control) {
    widget = GTK_WIDGET(g_object_ref_sink(control));
    gtkWidgetSetView(widget, shared);
  } else {
    widget = GTK_WIDGET(g_object_ref_sink(gtkViewWidgetNew(shared)));
  }
  auto backing = std::shared_ptr<GtkViewBacking>(new GtkViewBacking(widget, !webView && !control, observer));
  view.setBacking(backing);
  backing->applyAll(view);
  // Comes last, so the observer sees a web view whose backing is set and whose properties are
  // applied.
  if (webView && observer && observer->webViewAttached) observer->webViewAttached(*webView);
  return backing;
}

void GtkViewBacking::detach(View& view) {
  // Subviews go first, while the widget they sit in is still held by this view's backing.
  for (const auto& subview : view.subviews()) detach(*subview);
  if (std::dynamic_pointer_cast<GtkViewBacking>(view.backing())) view.setBacking(nullptr);
}

GtkViewBacking::~GtkViewBacking() {
  // The callback carries a raw pointer to this backing, so it must be gone before the object is.
  // The unref stays last because the calls before it need the widget.
  if (tick_) gtk_widget_remove_tick_callback(widget_, tick_);
  gtkWidgetSetView(widget_, nullptr);
  removeFromParent(widget_);
  g_object_unref(widget_);
}

bool GtkViewBacking::releaseKeyboard() {
  GtkRoot* root = gtk_widget_get_root(widget_);
  GtkWidget* focus = GTK_IS_WINDOW(root) ? gtk_window_get_focus(GTK_WINDOW(root)) : nullptr;
  if (!focus || (focus != widget_ && !gtk_widget_is_ancestor(focus, widget_))) return false;
  if (WEBKIT_IS_WEB_VIEW(focus) || gtk_widget_get_ancestor(focus, WEBKIT_TYPE_WEB_VIEW)) return false;
  gtk_window_set_focus(GTK_WINDOW(root), nullptr);
  return true;
}

void GtkViewBacking::viewDidChange(View& view, ViewProperty property) {
  switch (property) {
    // The frame is not set on the widget itself: the parent is asked to lay out its children
    // again.
    case ViewProperty::Frame: placeInParent(); break;
    case ViewProperty::Hidden:
    case ViewProperty::Alpha: applyVisibility(view); break;
    case ViewProperty::BackgroundColor: applyBackground(view); break;
    case ViewProperty::Subviews: syncSubviews(view); break;
    case ViewProperty::GestureRecognizers: syncGestureRecognizers(widget_, view); break;
    case ViewProperty::Shadow:
      // The superview's widget draws its children's shadows.
      if (GtkWidget* parent = gtk_widget_get_parent(widget_)) gtk_widget_queue_draw(parent);
      break;
    case ViewProperty::Contents: gtk_widget_queue_draw(widget_); break;
    case ViewProperty::Transition:
      if (!holdsChildren_) break;
      if (view.transition())
        gtkViewWidgetBeginTransition(widget_);
      else
        gtkViewWidgetEndTransition(widget_);
      break;
  }
  // Any change may have started an animation, so this is checked whatever the property.
  followAnimations(view);
}

bool GtkViewBacking::isAnimating(const View& view) {
  return view.animation(ViewProperty::Alpha) || view.animation(ViewProperty::Frame) ||
         view.animation(ViewProperty::BackgroundColor) || view.transition();
}

void GtkViewBacking::applyAll(View& view) {
  applyVisibility(view);
  applyBackground(view);
  syncSubviews(view);
  syncGestureRecognizers(widget_, view);
  // On a first attach the widget has no parent yet and this does nothing; the parent's
  // syncSubviews queues the layout after inserting it.
  placeInParent();
  followAnimations(view);
}

void GtkViewBacking::applyVisibility(View& view) {
  const double alpha = view.presentationAlpha();
  GtkWidget* parent = gtk_widget_get_parent(widget_);
  if (parent && GTK_IS_WINDOW(parent)) {
    // A window's root view shows and hides the window itself.
    gtk_widget_set_visible(parent, !view.isHidden());
  } else {
    // A hidden view keeps its size (a hidden web view lays its page out at the size it
    // will be shown at) but is not on screen.
    gtk_widget_set_child_visible(widget_, !view.isHidden());
  }
  gtk_widget_set_opacity(widget_, alpha);
  // At alpha 0.005 the widget is still drawn at that opacity but takes no pointer input; at
  // exactly 0.01 it does.
  gtk_widget_set_can_target(widget_, !view.isHidden() && alpha >= kMinimumAlphaForInput);
}

void GtkViewBacking::applyBackground(View& view) {
  if (holdsChildren_) {
    gtk_widget_queue_draw(widget_);
    return;
  }
  // A web view shows its background colour where the page paints none; a control draws its own.
  if (!WEBKIT_IS_WEB_VIEW(widget_)) return;
  if (auto color = view.presentationBackgroundColor()) {
    const GdkRGBA rgba = rgbaOf(*color);
    webkit_web_view_set_background_color(WEBKIT_WEB_VIEW(widget_), &rgba);
  }
}

void GtkViewBacking::placeInParent() {
  GtkWidget* parent = gtk_widget_get_parent(widget_);
  if (parent && !GTK_IS_WINDOW(parent)) gtk_widget_queue_allocate(parent);
}

// Walks the subviews in model order and moves a widget only if its previous sibling is wrong. With
// widgets A, B, C and the model order C, A, B, only C moves: it goes to the front, after which A
// and B already follow correctly.
void GtkViewBacking::syncSubviews(View& view) {
  if (!holdsChildren_) return;  // a web view shows its page, not views of the model
  std::vector<GtkWidget*> wanted;
  GtkWidget* previous = nullptr;
  for (const auto& subview : view.subviews()) {
    GtkWidget* child = attach(*subview, observer_)->widget();
    GtkWidget* parent = gtk_widget_get_parent(child);
    if (parent != widget_) {
      // A widget can have just one parent, so it must leave the old one before it is inserted
      // here.
      removeFromParent(child);
      gtk_widget_insert_after(child, widget_, previous);
    } else if (gtk_widget_get_prev_sibling(child) != previous) {
      gtk_widget_insert_after(child, widget_, previous);  // moves it among its siblings
    }
    wanted.push_back(child);
    previous = child;
  }
  for (GtkWidget* child = gtk_widget_get_first_child(widget_); child;) {
    // Read before the unparent, which cuts the child's sibling links.
    GtkWidget* next = gtk_widget_get_next_sibling(child);
    // Popovers pointing into the view are not views of the model; they go when closed.
    const bool unwanted = std::find(wanted.begin(), wanted.end(), child) == wanted.end() && !GTK_IS_POPOVER(child);
    if (unwanted) gtk_widget_unparent(child);
    child = next;
  }
  gtk_widget_queue_allocate(widget_);
}

void GtkViewBacking::followAnimations(View& view) {
  // A nonzero tick_ means a callback is already running and will pick up a new animation too, so
  // there is never more than one.
  if (tick_ || !isAnimating(view)) return;
  tick_ = gtk_widget_add_tick_callback(widget_, &GtkViewBacking::onTick, this, nullptr);
}

int GtkViewBacking::onTick(GtkWidget* widget, GdkFrameClock*, void* data) {
  auto* self = static_cast<GtkViewBacking*>(data);
  auto view = gtkWidgetView(widget);
  if (view) {
    // Values are applied before the check for running animations, so the frame that finds them
    // finished still puts the final values on the widget.
    self->applyVisibility(*view);
    self->applyBackground(*view);
    self->placeInParent();
    if (view->transition()) gtk_widget_queue_draw(widget);
  }
  if (view && isAnimating(*view)) return G_SOURCE_CONTINUE;
  // GTK drops the callback on this return. An old id left here would keep followAnimations from
  // starting again and make the destructor remove a callback that no longer exists.
  self->tick_ = 0;
  return G_SOURCE_REMOVE;
}

}  // namespace twk

/*
 * Implements a GTK widget that mirrors a view of the model: size allocation places the children at
 * their views' presentation frames, and drawing paints the view's own look, then each child. The
 * C++ state hangs off the GObject instance, from its init to its finalize. While a transition
 * runs, drawing depends on a stored picture that the begin call makes, the snapshot function
 * reads, and the end call or a change of size drops.
 */
#include "platform/gtk/gtk_view_widget.hpp"

#include "platform/foundation/run_loop.hpp"
#include "platform/glib/glib_box.hpp"
#include "platform/gtk/gtk_image.hpp"
#include "platform/gtk/gtk_view_transition_drawing.hpp"
#include "platform/ui/image_view.hpp"
#include "platform/ui/view.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Names the weak view pointer attached to a widget, through which a parent finds the view of each
// child.
constexpr const char* kViewKey = "tanwick-view";

// Kept apart from the instance struct because GObject hands out zeroed memory without running C++
// constructors; init and finalize do the new and delete.
struct ViewWidgetState {
  std::weak_ptr<twk::View> view;
  std::function<void(twk::Size)> sizeChanged;
  // Minus one means not allocated yet, so the first allocation counts as a change and is reported
  // even at size 0 by 0.
  int width = -1;
  int height = -1;
  // The look when the running view transition began.
  GskRenderNode* before = nullptr;
  // Clearing the pointer after the unref makes repeated calls harmless.
  void forgetBefore() {
    if (before) gsk_render_node_unref(before);
    before = nullptr;
  }
  ~ViewWidgetState() { forgetBefore(); }
};

}  // namespace

struct TwkViewWidget {
  // Must stay the first member: GObject casts between this struct and its parent by address.
  GtkWidget parent_instance;
  ViewWidgetState* state;
};

struct TwkViewWidgetClass {
  GtkWidgetClass parent_class;
};

// Generates twk_view_widget_get_type and twk_view_widget_parent_class, and expects the class_init
// and init functions further down under exactly these names.
G_DEFINE_TYPE(TwkViewWidget, twk_view_widget, GTK_TYPE_WIDGET)

namespace {

ViewWidgetState& stateOf(GtkWidget* widget) {
  return *G_TYPE_CHECK_INSTANCE_CAST(widget, twk_view_widget_get_type(), TwkViewWidget)->state;
}

// Halves go away from zero: 10.5 becomes 11 and -10.5 becomes -11.
int rounded(double value) { return static_cast<int>(std::lround(value)); }

void measure(GtkWidget*, GtkOrientation, int, int* minimum, int* natural, int* minimumBaseline, int* naturalBaseline) {
  *minimum = 0;
  *natural = 0;
  *minimumBaseline = -1;
  *naturalBaseline = -1;
}

void allocateChildren(GtkWidget* widget) {
  for (GtkWidget* child = gtk_widget_get_first_child(widget); child; child = gtk_widget_get_next_sibling(child)) {
    // A popover pointing into the view places itself.
    if (GTK_IS_POPOVER(child)) {
      // GTK requires a widget with a popover child to present it again during its own allocation,
      // so that the popover follows the new layout.
      gtk_popover_present(GTK_POPOVER(child));
      continue;
    }
    auto view = twk::gtkWidgetView(child);
    // A child without a live view gets an empty frame at the origin, which the minimum below may
    // still enlarge.
    const twk::Rect frame = view ? view->presentationFrame() : twk::Rect{};
    // GTK wants every child measured before it is placed, and never smaller than its minimum.
    int minimumWidth = 0, minimumHeight = 0;
    gtk_widget_measure(child, GTK_ORIENTATION_HORIZONTAL, -1, &minimumWidth, nullptr, nullptr, nullptr);
    gtk_widget_measure(child, GTK_ORIENTATION_VERTICAL, -1, &minimumHeight, nullptr, nullptr, nullptr);
    // A frame 99.6 wide becomes 100, but a child whose minimum is 120 gets 120 and reaches past
    // its model frame.
    const GtkAllocation allocation{rounded(frame.origin.x), rounded(frame.origin.y),
                                   std::max(minimumWidth, rounded(frame.size.width)),
                                   std::max(minimumHeight, rounded(frame.size.height))};
    gtk_widget_size_allocate(child, &allocation, -1);
  }
}

void sizeAllocate(GtkWidget* widget, int width, int height, int) {
  // Runs even when the size is unchanged, because the children's frames can change while the
  // parent's does not.
  allocateChildren(widget);
  auto& state = stateOf(widget);
  if (width != state.width || height != state.height) {
    // A picture of the old size would be drawn out of place: the live content shows.
    if (state.width >= 0) state.forgetBefore();
    // Stored before the callback, so an allocation of the same size made from within it would not
    // be reported again.
    state.width = width;
    state.height = height;
    if (state.sizeChanged) state.sizeChanged({static_cast<double>(width), static_cast<double>(height)});
  }
}

// The view's own look and its children, as the model has them now.
void drawContent(GtkWidget* widget, GtkSnapshot* snapshot) {
  const float width = static_cast<float>(gtk_widget_get_width(widget));
  const float height = static_cast<float>(gtk_widget_get_height(widget));
  if (auto view = stateOf(widget).view.lock()) {
    if (auto color = view->presentationBackgroundColor(); color && color->alpha > 0) {
      const GdkRGBA rgba{static_cast<float>(color->red), static_cast<float>(color->green),
                         static_cast<float>(color->blue), static_cast<float>(color->alpha)};
      const graphene_rect_t bounds = GRAPHENE_RECT_INIT(0, 0, width, height);
      gtk_snapshot_append_color(snapshot, &rgba, &bounds);
    }
    if (auto* imageView = dynamic_cast<twk::ImageView*>(view.get()); imageView && imageView->image())
      twk::gtkSnapshotAppendImage(snapshot, *imageView->image(), width, height);
  }
  // Each shadow is drawn just before its child, so it falls on the background and earlier siblings
  // and lies under the child itself.
  for (GtkWidget* child = gtk_widget_get_first_child(widget); child; child = gtk_widget_get_next_sibling(child)) {
    auto childView = twk::gtkWidgetView(child);
    if (childView && childView->shadow() && gtk_widget_get_child_visible(child)) {
      const twk::Shadow& shadow = *childView->shadow();
      graphene_rect_t bounds;
      // Without bounds in this widget's coordinates the shadow is skipped, but the child is still
      // drawn.
      if (gtk_widget_compute_bounds(child, widget, &bounds)) {
        GskRoundedRect outline;
        gsk_rounded_rect_init_from_rect(&outline, &bounds, 0);
        // The three alphas multiply, so a shadow fades along with its view: colour alpha 1,
        // opacity 0.5 and view alpha 0.5 give 0.25.
        const GdkRGBA color{static_cast<float>(shadow.color.red), static_cast<float>(shadow.color.green),
                            static_cast<float>(shadow.color.blue),
                            static_cast<float>(shadow.color.alpha * shadow.opacity * childView->presentationAlpha())};
        gtk_snapshot_append_outset_shadow(snapshot, &outline, &color, static_cast<float>(shadow.offset.width),
                                          static_cast<float>(shadow.offset.height), 0,
                                          static_cast<float>(shadow.radius));
      }
    }
    gtk_widget_snapshot_child(widget, child, snapshot);
  }
}

void snapshot(GtkWidget* widget, GtkSnapshot* snapshot) {
  auto& state = stateOf(widget);
  auto view = state.view.lock();
  // All three are needed: a live view, a transition in the model and the old picture. Once the
  // picture is dropped, the rest of the transition shows plain live content.
  if (view && view->transition() && state.before) {
    const auto& transition = *view->transition();
    twk::gtkAppendViewTransition(snapshot, transition.style, transition.progress(twk::mainRunLoop().now()),
                                 static_cast<float>(gtk_widget_get_width(widget)),
                                 static_cast<float>(gtk_widget_get_height(widget)), state.before,
                                 [widget](GtkSnapshot* live) { drawContent(widget, live); });
    return;
  }
  drawContent(widget, snapshot);
}

void dispose(GObject* object) {
  // A widget that holds children lets go of them before it goes.
  while (GtkWidget* child = gtk_widget_get_first_child(GTK_WIDGET(object))) gtk_widget_unparent(child);
  G_OBJECT_CLASS(twk_view_widget_parent_class)->dispose(object);
}

void finalize(GObject* object) {
  // Done here and not in dispose, which GObject may run more than once. Deleting the state also
  // releases a picture that is still held.
  delete G_TYPE_CHECK_INSTANCE_CAST(object, twk_view_widget_get_type(), TwkViewWidget)->state;
  G_OBJECT_CLASS(twk_view_widget_parent_class)->finalize(object);
}

}  // namespace

static void twk_view_widget_class_init(TwkViewWidgetClass* klass) {
  G_OBJECT_CLASS(klass)->dispose = dispose;
  G_OBJECT_CLASS(klass)->finalize = finalize;
  GTK_WIDGET_CLASS(klass)->measure = measure;
  GTK_WIDGET_CLASS(klass)->size_allocate = sizeAllocate;
  GTK_WIDGET_CLASS(klass)->snapshot = snapshot;
}

static void twk_view_widget_init(TwkViewWidget* self) { self->state = new ViewWidgetState(); }

namespace twk {

GtkWidget* gtkViewWidgetNew(const std::shared_ptr<View>& view) {
  GtkWidget* widget = GTK_WIDGET(g_object_new(twk_view_widget_get_type(), nullptr));
  // The view is recorded twice, both times weakly: in the state for this widget's own drawing, and
  // under the key for lookups from outside.
  stateOf(widget).view = view;
  gtkWidgetSetView(widget, view);
  return widget;
}

void gtkViewWidgetOnSizeChanged(GtkWidget* widget, std::function<void(Size size)> sizeChanged) {
  stateOf(widget).sizeChanged = std::move(sizeChanged);
}

void gtkViewWidgetBeginTransition(GtkWidget* widget) {
  auto& state = stateOf(widget);
  // Starting again during a transition takes a new picture of the live content, not of the
  // half-finished frame.
  state.forgetBefore();
  // The children just added or moved are placed now, so the picture shows them.
  allocateChildren(widget);
  GtkSnapshot* picture = gtk_snapshot_new();
  drawContent(widget, picture);
  // This frees the snapshot and gives null if nothing was drawn, in which case the live content is
  // drawn as usual.
  state.before = gtk_snapshot_free_to_node(picture);
  gtk_widget_queue_draw(widget);
}

void gtkViewWidgetEndTransition(GtkWidget* widget) {
  stateOf(widget).forgetBefore();
  gtk_widget_queue_draw(widget);
}

std::shared_ptr<View> gtkWidgetView(GtkWidget* widget) {
  // Null has two causes here: no view was attached, or the attached one has since been destroyed.
  auto* view = glib::attached<std::weak_ptr<View>>(widget, kViewKey);
  return view ? view->lock() : nullptr;
}

void gtkWidgetSetView(GtkWidget* widget, const std::shared_ptr<View>& view) {
  if (view) {
    glib::attach(widget, kViewKey, std::make_unique<std::weak_ptr<View>>(view));
  } else {
    g_object_set_data(G_OBJECT(widget), kViewKey, nullptr);
  }
}

}  // namespace twk

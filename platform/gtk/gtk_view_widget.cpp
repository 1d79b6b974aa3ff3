#include "platform/gtk/gtk_view_widget.hpp"

#include "platform/ui/view.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kViewKey = "tanwick-view";

struct ViewWidgetState {
  std::weak_ptr<twk::View> view;
  std::function<void(twk::Size)> sizeChanged;
  int width = -1;
  int height = -1;
};

}  // namespace

struct TwkViewWidget {
  GtkWidget parent_instance;
  ViewWidgetState* state;
};

struct TwkViewWidgetClass {
  GtkWidgetClass parent_class;
};

G_DEFINE_TYPE(TwkViewWidget, twk_view_widget, GTK_TYPE_WIDGET)

namespace {

ViewWidgetState& stateOf(GtkWidget* widget) {
  return *G_TYPE_CHECK_INSTANCE_CAST(widget, twk_view_widget_get_type(), TwkViewWidget)->state;
}

int rounded(double value) { return static_cast<int>(std::lround(value)); }

void measure(GtkWidget*, GtkOrientation, int, int* minimum, int* natural, int* minimumBaseline, int* naturalBaseline) {
  *minimum = 0;
  *natural = 0;
  *minimumBaseline = -1;
  *naturalBaseline = -1;
}

void sizeAllocate(GtkWidget* widget, int width, int height, int) {
  for (GtkWidget* child = gtk_widget_get_first_child(widget); child; child = gtk_widget_get_next_sibling(child)) {
    // A popover pointing into the view places itself.
    if (GTK_IS_POPOVER(child)) {
      gtk_popover_present(GTK_POPOVER(child));
      continue;
    }
    auto view = twk::gtkWidgetView(child);
    const twk::Rect frame = view ? view->presentationFrame() : twk::Rect{};
    // GTK wants every child measured before it is placed, and never smaller than its minimum.
    int minimumWidth = 0, minimumHeight = 0;
    gtk_widget_measure(child, GTK_ORIENTATION_HORIZONTAL, -1, &minimumWidth, nullptr, nullptr, nullptr);
    gtk_widget_measure(child, GTK_ORIENTATION_VERTICAL, -1, &minimumHeight, nullptr, nullptr, nullptr);
    const GtkAllocation allocation{rounded(frame.origin.x), rounded(frame.origin.y),
                                   std::max(minimumWidth, rounded(frame.size.width)),
                                   std::max(minimumHeight, rounded(frame.size.height))};
    gtk_widget_size_allocate(child, &allocation, -1);
  }
  auto& state = stateOf(widget);
  if ((width != state.width || height != state.height) && state.sizeChanged) {
    state.width = width;
    state.height = height;
    state.sizeChanged({static_cast<double>(width), static_cast<double>(height)});
  }
}

void snapshot(GtkWidget* widget, GtkSnapshot* snapshot) {
  if (auto view = stateOf(widget).view.lock()) {
    if (auto color = view->presentationBackgroundColor(); color && color->alpha > 0) {
      const GdkRGBA rgba{static_cast<float>(color->red), static_cast<float>(color->green),
                         static_cast<float>(color->blue), static_cast<float>(color->alpha)};
      const graphene_rect_t bounds =
          GRAPHENE_RECT_INIT(0, 0, static_cast<float>(gtk_widget_get_width(widget)),
                             static_cast<float>(gtk_widget_get_height(widget)));
      gtk_snapshot_append_color(snapshot, &rgba, &bounds);
    }
  }
  GTK_WIDGET_CLASS(twk_view_widget_parent_class)->snapshot(widget, snapshot);
}

void dispose(GObject* object) {
  // A widget that holds children lets go of them before it goes.
  while (GtkWidget* child = gtk_widget_get_first_child(GTK_WIDGET(object))) gtk_widget_unparent(child);
  G_OBJECT_CLASS(twk_view_widget_parent_class)->dispose(object);
}

void finalize(GObject* object) {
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
  stateOf(widget).view = view;
  gtkWidgetSetView(widget, view);
  return widget;
}

void gtkViewWidgetOnSizeChanged(GtkWidget* widget, std::function<void(Size size)> sizeChanged) {
  stateOf(widget).sizeChanged = std::move(sizeChanged);
}

std::shared_ptr<View> gtkWidgetView(GtkWidget* widget) {
  auto* view = static_cast<std::weak_ptr<View>*>(g_object_get_data(G_OBJECT(widget), kViewKey));
  return view ? view->lock() : nullptr;
}

void gtkWidgetSetView(GtkWidget* widget, const std::shared_ptr<View>& view) {
  g_object_set_data_full(G_OBJECT(widget), kViewKey, view ? new std::weak_ptr<View>(view) : nullptr,
                         [](gpointer data) { delete static_cast<std::weak_ptr<View>*>(data); });
}

}  // namespace twk

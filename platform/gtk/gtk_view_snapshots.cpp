/*
 * Turns what WebKit shows of a page into an image of the view around it. A request starts in take,
 * which picks the web view and hands a heap-allocated request to WebKit; snapshotReady takes that
 * request back when the page's texture arrives, and compose lays the texture over the view's
 * background. Requests from one object share its cancellable, so destroying the object ends them
 * together. A request holds its views weakly and checks them again on arrival, since they may go
 * away during the wait.
 */
#include "platform/gtk/gtk_view_snapshots.hpp"

#include "platform/foundation/run_loop.hpp"
#include "platform/gtk/gtk_image.hpp"
#include "platform/gtk/gtk_view_backing.hpp"
#include "platform/gtk/gtk_web_view.hpp"
#include "platform/ui/view.hpp"

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <memory>

namespace twk {
namespace {

// Travels through WebKit's C callback as a raw pointer: take allocates it and snapshotReady owns
// it again, freeing it on every path.
struct SnapshotRequest {
  std::weak_ptr<View> view;
  std::weak_ptr<GtkWebView> webView;
  std::function<void(SnapshotOutcome)> done;
};

// The last web view in the view's tree, front-most last.
std::shared_ptr<GtkWebView> lastWebView(View& view) {
  std::shared_ptr<GtkWebView> found;
  for (const auto& subview : view.subviews()) {
    // Depth first, and the latest find wins: a web view nested in another replaces its container,
    // and a later sibling replaces an earlier one. The view passed in is not tested itself.
    if (auto web = std::dynamic_pointer_cast<GtkWebView>(subview)) found = web;
    if (auto inner = lastWebView(*subview)) found = inner;
  }
  return found;
}

GtkWidget* widgetOf(const View& view) {
  auto backing = std::dynamic_pointer_cast<GtkViewBacking>(view.backing());
  return backing ? backing->widget() : nullptr;
}

// Where the web view sits in the view's own coordinates.
Rect frameIn(const View& ancestor, const View& view) {
  // Starts from the frame in the direct superview and adds the origin of each view between it and
  // the ancestor, whose own origin is left out. A web view at (10, 20) in a container at (0, 50)
  // gives (10, 70).
  Rect frame = view.frame();
  for (auto parent = view.superview(); parent && parent.get() != &ancestor; parent = parent->superview()) {
    frame.origin.x += parent->frame().origin.x;
    frame.origin.y += parent->frame().origin.y;
  }
  return frame;
}

SnapshotOutcome compose(View& view, GtkWebView& webView, GdkTexture* page) {
  const Size size = view.bounds().size;
  const Rect place = frameIn(view, webView);
  // Texture pixels per view unit: a texture 800 wide for a frame 400 wide gives 2. A frame without
  // width gets 1 rather than a division by zero.
  const double scale = place.size.width > 0 ? gdk_texture_get_width(page) / place.size.width : 1;
  // A page that covers the view exactly needs no composing, so this path works without a renderer.
  if (place == view.bounds()) return Image{std::make_shared<GtkImageContents>(page), scale, std::nullopt};
  GtkWidget* widget = widgetOf(view);
  GtkNative* native = widget ? gtk_widget_get_native(widget) : nullptr;
  GskRenderer* renderer = native ? gtk_native_get_renderer(native) : nullptr;
  if (!renderer) return SnapshotError::NotDrawable;
  GtkSnapshot* picture = gtk_snapshot_new();
  // Scaling first lets the rectangles below stay in view units while the result keeps the page's
  // full resolution; a 300 by 200 view at scale 2 is rendered through a 600 by 400 viewport.
  gtk_snapshot_scale(picture, static_cast<float>(scale), static_cast<float>(scale));
  const Color background = view.backgroundColor().value_or(Color::black());
  const GdkRGBA rgba{static_cast<float>(background.red), static_cast<float>(background.green),
                     static_cast<float>(background.blue), static_cast<float>(background.alpha)};
  const graphene_rect_t bounds =
      GRAPHENE_RECT_INIT(0, 0, static_cast<float>(size.width), static_cast<float>(size.height));
  gtk_snapshot_append_color(picture, &rgba, &bounds);
  const graphene_rect_t pageBounds =
      GRAPHENE_RECT_INIT(static_cast<float>(place.origin.x), static_cast<float>(place.origin.y),
                         static_cast<float>(place.size.width), static_cast<float>(place.size.height));
  gtk_snapshot_append_texture(picture, page, &pageBounds);
  GskRenderNode* node = gtk_snapshot_free_to_node(picture);
  if (!node) return SnapshotError::Failed;
  const graphene_rect_t viewport =
      GRAPHENE_RECT_INIT(0, 0, static_cast<float>(size.width * scale), static_cast<float>(size.height * scale));
  g_autoptr(GdkTexture) whole = gsk_renderer_render_texture(renderer, node, &viewport);
  gsk_render_node_unref(node);
  if (!whole) return SnapshotError::Failed;
  return Image{std::make_shared<GtkImageContents>(whole), scale, std::nullopt};
}

void snapshotReady(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<SnapshotRequest> request(static_cast<SnapshotRequest*>(data));
  g_autoptr(GError) error = nullptr;
  g_autoptr(GdkTexture) page = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, &error);
  // Cancelled means the owner is gone, so done must not run; the request is still freed on return.
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
  auto view = request->view.lock();
  auto webView = request->webView.lock();
  if (!page || !view || !webView) {
    request->done(page ? SnapshotError::NotDrawable : SnapshotError::Failed);
    return;
  }
  request->done(compose(*view, *webView, page));
}

}  // namespace

GtkViewSnapshots::GtkViewSnapshots() : cancellable_(g_cancellable_new()) {}

GtkViewSnapshots::~GtkViewSnapshots() {
  // Pending requests then finish with the cancelled error, and their callbacks use the request
  // alone, not this object.
  g_cancellable_cancel(cancellable_);
  g_object_unref(cancellable_);
}

void GtkViewSnapshots::take(View& view, std::function<void(SnapshotOutcome outcome)> done) {
  auto webView = lastWebView(view);
  if (!webView || !widgetOf(view) || !gtk_widget_get_mapped(webView->widget())) {
    // Posted rather than called, so that done never runs inside take, just as when WebKit answers
    // later.
    mainRunLoop().post([done = std::move(done)] { done(SnapshotError::NotDrawable); });
    return;
  }
  auto* request = new SnapshotRequest{view.weak_from_this(), webView, std::move(done)};
  webkit_web_view_get_snapshot(webView->webKitWebView(), WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE,
                               cancellable_, snapshotReady, request);
}

}  // namespace twk

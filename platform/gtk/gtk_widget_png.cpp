#include "platform/gtk/gtk_widget_png.hpp"

#include <gtk/gtk.h>

namespace twk {

Result<void, WidgetPNGError> saveWidgetAsPNG(GtkWidget* widget, const std::string& path) {
  const int width = gtk_widget_get_width(widget);
  const int height = gtk_widget_get_height(widget);
  GtkNative* native = gtk_widget_get_native(widget);
  GskRenderer* renderer = native ? gtk_native_get_renderer(native) : nullptr;
  if (width <= 0 || height <= 0 || !renderer) {
    return WidgetPNGError{WidgetPNGError::Cause::NotOnScreen, "the window is not on screen"};
  }
  g_autoptr(GdkPaintable) paintable = gtk_widget_paintable_new(widget);
  GtkSnapshot* snapshot = gtk_snapshot_new();
  gdk_paintable_snapshot(paintable, GDK_SNAPSHOT(snapshot), width, height);
  g_autoptr(GskRenderNode) node = gtk_snapshot_free_to_node(snapshot);
  if (!node) return WidgetPNGError{WidgetPNGError::Cause::DrawsNothing, "the window draws nothing"};
  const graphene_rect_t viewport = GRAPHENE_RECT_INIT(0, 0, static_cast<float>(width), static_cast<float>(height));
  g_autoptr(GdkTexture) texture = gsk_renderer_render_texture(renderer, node, &viewport);
  if (!gdk_texture_save_to_png(texture, path.c_str())) {
    return WidgetPNGError{WidgetPNGError::Cause::NotWritten, "the file cannot be written"};
  }
  return {};
}

}  // namespace twk

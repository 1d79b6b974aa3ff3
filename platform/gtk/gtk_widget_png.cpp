#include "platform/gtk/gtk_widget_png.hpp"

#include <gtk/gtk.h>

namespace twk {

bool saveWidgetAsPNG(GtkWidget* widget, const std::string& path, std::string& error) {
  const int width = gtk_widget_get_width(widget);
  const int height = gtk_widget_get_height(widget);
  GtkNative* native = gtk_widget_get_native(widget);
  GskRenderer* renderer = native ? gtk_native_get_renderer(native) : nullptr;
  if (width <= 0 || height <= 0 || !renderer) {
    error = "the window is not on screen";
    return false;
  }
  g_autoptr(GdkPaintable) paintable = gtk_widget_paintable_new(widget);
  GtkSnapshot* snapshot = gtk_snapshot_new();
  gdk_paintable_snapshot(paintable, GDK_SNAPSHOT(snapshot), width, height);
  g_autoptr(GskRenderNode) node = gtk_snapshot_free_to_node(snapshot);
  if (!node) {
    error = kWidgetDrawsNothing;
    return false;
  }
  const graphene_rect_t viewport = GRAPHENE_RECT_INIT(0, 0, static_cast<float>(width), static_cast<float>(height));
  g_autoptr(GdkTexture) texture = gsk_renderer_render_texture(renderer, node, &viewport);
  const bool saved = gdk_texture_save_to_png(texture, path.c_str());
  if (!saved) error = "the file cannot be written";
  return saved;
}

}  // namespace twk

/*
 * Wraps a GdkTexture as an image's contents, holding one reference for its whole life, and draws
 * the shown part of such an image into a GTK snapshot.
 */
#include "platform/gtk/gtk_image.hpp"

#include <gtk/gtk.h>

namespace twk {

GtkImageContents::GtkImageContents(GdkTexture* texture) : texture_(GDK_TEXTURE(g_object_ref(texture))) {}

GtkImageContents::~GtkImageContents() { g_object_unref(texture_); }

Size GtkImageContents::pixelSize() const {
  return {static_cast<double>(gdk_texture_get_width(texture_)), static_cast<double>(gdk_texture_get_height(texture_))};
}

void gtkSnapshotAppendImage(GtkSnapshot* snapshot, const Image& image, double width, double height) {
  auto* contents = dynamic_cast<const GtkImageContents*>(image.contents.get());
  const Rect shown = image.pixelRect();
  // Empty sizes are turned away here, before the divisions below could meet a zero.
  if (!contents || shown.size.width <= 0 || shown.size.height <= 0 || width <= 0 || height <= 0) return;
  // The whole texture is laid out so that the part shown fills the bounds, and clipped to them.
  const double scaleX = width / shown.size.width;
  const double scaleY = height / shown.size.height;
  const Size whole = contents->pixelSize();
  const graphene_rect_t bounds = GRAPHENE_RECT_INIT(0, 0, static_cast<float>(width), static_cast<float>(height));
  // With a 100 by 50 texture, a shown part of 50 by 50 at (50, 0) and bounds of 200 by 200, both
  // scales are 4 and the texture lies at (-200, 0), 400 by 200, so the clip leaves its right half.
  const graphene_rect_t texture =
      GRAPHENE_RECT_INIT(static_cast<float>(-shown.origin.x * scaleX), static_cast<float>(-shown.origin.y * scaleY),
                         static_cast<float>(whole.width * scaleX), static_cast<float>(whole.height * scaleY));
  gtk_snapshot_push_clip(snapshot, &bounds);
  gtk_snapshot_append_texture(snapshot, contents->texture(), &texture);
  gtk_snapshot_pop(snapshot);
}

}  // namespace twk

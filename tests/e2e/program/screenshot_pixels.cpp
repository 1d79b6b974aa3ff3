/*
 * Loads an image through GDK into a plain byte buffer and releases the texture at once, so that
 * pixels can be read without GDK afterwards.
 */
#include "tests/e2e/program/screenshot_pixels.hpp"

#include <gtk/gtk.h>

namespace e2e {

std::optional<ScreenshotPixels> ScreenshotPixels::load(const std::string& path, std::string& error) {
  GError* failure = nullptr;
  GdkTexture* texture = gdk_texture_new_from_filename(path.c_str(), &failure);
  if (!texture) {
    error = failure ? failure->message : "unreadable";
    g_clear_error(&failure);
    return std::nullopt;
  }
  ScreenshotPixels shot;
  shot.width_ = gdk_texture_get_width(texture);
  shot.height_ = gdk_texture_get_height(texture);
  shot.pixels_.resize(static_cast<size_t>(shot.width_) * shot.height_ * 4);
  gdk_texture_download(texture, shot.pixels_.data(), static_cast<gsize>(shot.width_) * 4);
  g_object_unref(texture);
  return shot;
}

// The point must lie inside the image. Rows follow each other without padding: at width 100, (2,
// 1) starts at byte (1 * 100 + 2) * 4 = 408.
std::vector<int> ScreenshotPixels::rgb(int x, int y) const {
  const unsigned char* pixel = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
  return {pixel[2], pixel[1], pixel[0]};
}

}  // namespace e2e

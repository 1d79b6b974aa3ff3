/*
 * Reads the root window of the default X display into packed 8-bit RGB, over a connection opened
 * and closed within each capture, and encodes such an image as a PNG through a GDK texture.
 */
#include "tests/e2e/program/x11_screen.hpp"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gtk/gtk.h>

namespace e2e {

std::optional<ScreenImage> captureScreen() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return std::nullopt;
  const Window root = DefaultRootWindow(display);
  XWindowAttributes attributes;
  XGetWindowAttributes(display, root, &attributes);
  XImage* image = XGetImage(display, root, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
  std::optional<ScreenImage> screen;
  if (image) {
    screen = ScreenImage{attributes.width, attributes.height, {}};
    screen->rgb.reserve(static_cast<size_t>(attributes.width) * attributes.height * 3);
    for (int y = 0; y < attributes.height; ++y) {
      for (int x = 0; x < attributes.width; ++x) {
        const unsigned long pixel = XGetPixel(image, x, y);
        // The shifts fit a visual whose masks are 0xff0000, 0xff00 and 0xff: a pixel of 0x123456
        // gives 0x12, 0x34 and 0x56.
        screen->rgb.push_back(static_cast<std::uint8_t>((pixel & image->red_mask) >> 16));
        screen->rgb.push_back(static_cast<std::uint8_t>((pixel & image->green_mask) >> 8));
        screen->rgb.push_back(static_cast<std::uint8_t>(pixel & image->blue_mask));
      }
    }
    XDestroyImage(image);
  }
  XCloseDisplay(display);
  return screen;
}

bool savePNG(const ScreenImage& image, const std::string& path) {
  GBytes* bytes = g_bytes_new(image.rgb.data(), image.rgb.size());
  GdkTexture* texture =
      gdk_memory_texture_new(image.width, image.height, GDK_MEMORY_R8G8B8, bytes, static_cast<gsize>(image.width) * 3);
  // The texture holds its own reference to the bytes, so this one can go before the PNG is
  // written.
  g_bytes_unref(bytes);
  const bool saved = gdk_texture_save_to_png(texture, path.c_str());
  g_object_unref(texture);
  return saved;
}

}  // namespace e2e

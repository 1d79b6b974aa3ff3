/*
 * Works out which pixels an image shows and its size in points, and makes crops that share the
 * same contents. A crop is kept in the contents' pixels, so a crop of a crop is again a single
 * rectangle.
 */
#include "platform/ui/image.hpp"

#include <algorithm>

namespace twk {

Rect Image::pixelRect() const {
  if (crop) return *crop;
  return {{0, 0}, contents ? contents->pixelSize() : Size{}};
}

Size Image::size() const {
  const Rect pixels = pixelRect();
  // A scale of zero or less counts as 1, which avoids a division by zero.
  const double perPoint = scale > 0 ? scale : 1;
  return {pixels.size.width / perPoint, pixels.size.height / perPoint};
}

Image Image::cropped(Rect pixels) const {
  const Rect shown = pixelRect();
  // Left and top are clamped first because they are the lower bounds for right and bottom. If {0,
  // 100} sized 800 by 200 is shown, asking for {10, 150} sized 1000 by 1000 gives left 10, top
  // 250, right 800 and bottom 300: 790 by 50.
  const double left = std::clamp(shown.origin.x + pixels.origin.x, shown.origin.x, shown.origin.x + shown.size.width);
  const double top = std::clamp(shown.origin.y + pixels.origin.y, shown.origin.y, shown.origin.y + shown.size.height);
  const double right = std::clamp(left + std::max(0.0, pixels.size.width), left, shown.origin.x + shown.size.width);
  const double bottom = std::clamp(top + std::max(0.0, pixels.size.height), top, shown.origin.y + shown.size.height);
  Image part = *this;
  part.crop = Rect{{left, top}, {right - left, bottom - top}};
  return part;
}

std::string describe(SnapshotError error) {
  switch (error) {
    case SnapshotError::NotDrawable: return "the view is not on screen";
    case SnapshotError::Failed: return "the view could not be drawn";
  }
  return "";
}

}  // namespace twk

#pragma once
// Pictures: a size in points, the pixels a point spans, and the backend's own pixels
// (a texture on the desktop, a label in tests), possibly seen through a crop.
#include "platform/ui/geometry.hpp"

#include <memory>
#include <optional>
#include <string>

namespace twk {

// What a backend keeps of a picture. Immutable once made.
class ImageContents {
 public:
  virtual ~ImageContents() = default;
  // The whole picture's size in pixels.
  virtual Size pixelSize() const = 0;
};

struct Image {
  std::shared_ptr<const ImageContents> contents;
  double scale = 1;
  // The part of the contents shown, in its pixels; absent for all of it.
  std::optional<Rect> crop;

  // In points: the pixels shown divided by the scale.
  Size size() const;
  // The pixels shown, in the contents' pixels.
  Rect pixelRect() const;
  // The part within `pixels` (in this image's own pixels, from its top left), cut to
  // what the image shows.
  Image cropped(Rect pixels) const;
};

enum class SnapshotError {
  // The view is in no window on screen, or shows nothing that can be drawn.
  NotDrawable,
  // The backend could not draw it.
  Failed,
};

std::string describe(SnapshotError error);

}  // namespace twk

#pragma once
// A view that shows a picture stretched over its bounds, under its subviews.
#include "platform/ui/image.hpp"
#include "platform/ui/view.hpp"

#include <optional>

namespace twk {

class ImageView : public View {
 public:
  using View::View;
  ImageView(Rect frame, Image image) : View(frame), image_(std::move(image)) {}

  const std::optional<Image>& image() const { return image_; }
  void setImage(std::optional<Image> image);

 private:
  std::optional<Image> image_;
};

}  // namespace twk

/*
 * Stores the new picture before reporting the change through contentsChanged.
 */
#include "platform/ui/image_view.hpp"

namespace twk {

void ImageView::setImage(std::optional<Image> image) {
  image_ = std::move(image);
  contentsChanged();
}

}  // namespace twk

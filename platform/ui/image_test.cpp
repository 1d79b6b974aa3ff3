#include "platform/ui/image.hpp"

#include <gtest/gtest.h>

namespace {

class Pixels : public twk::ImageContents {
 public:
  twk::Size pixelSize() const override { return {800, 600}; }
};

}  // namespace

TEST(Image, CropsInPixelsAndMeasuresInPoints) {
  const twk::Image image{std::make_shared<Pixels>(), 2, std::nullopt};
  EXPECT_EQ(image.size(), (twk::Size{400, 300}));

  const twk::Image band = image.cropped({{0, 100}, {800, 200}});
  EXPECT_EQ(band.pixelRect(), (twk::Rect{{0, 100}, {800, 200}}));
  EXPECT_EQ(band.size(), (twk::Size{400, 100}));
  EXPECT_EQ(band.contents, image.contents);

  // A crop of a crop counts from the band's own top left, and stays inside it.
  EXPECT_EQ(band.cropped({{10, 150}, {1000, 1000}}).pixelRect(), (twk::Rect{{10, 250}, {790, 50}}));
  // Outside the picture, or turned inside out: nothing is shown.
  EXPECT_EQ(image.cropped({{900, 0}, {10, 10}}).size(), (twk::Size{0, 10 / 2.0}));
  EXPECT_EQ(image.cropped({{0, 0}, {-5, -5}}).size(), (twk::Size{0, 0}));
}

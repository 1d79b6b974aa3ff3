#pragma once
// Pictures of the GTK backend: a GdkTexture, drawn stretched over a view's bounds.
#include "platform/ui/image.hpp"

typedef struct _GdkTexture GdkTexture;
typedef struct _GdkSnapshot GdkSnapshot;
typedef GdkSnapshot GtkSnapshot;

namespace twk {

class GtkImageContents : public ImageContents {
 public:
  // Takes a reference of its own.
  explicit GtkImageContents(GdkTexture* texture);
  ~GtkImageContents() override;
  GtkImageContents(const GtkImageContents&) = delete;
  GtkImageContents& operator=(const GtkImageContents&) = delete;

  GdkTexture* texture() const { return texture_; }
  Size pixelSize() const override;

 private:
  GdkTexture* texture_;
};

// Draws the part of `image` it shows over (0, 0, width, height); nothing for a picture
// the GTK backend did not make.
void gtkSnapshotAppendImage(GtkSnapshot* snapshot, const Image& image, double width, double height);

}  // namespace twk

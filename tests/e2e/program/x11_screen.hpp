#pragma once
// What the (virtual) X display shows: every window on it, the program's dialogs included,
// as the person in front of it would see them.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

struct ScreenImage {
  int width = 0;
  int height = 0;
  // Red, green and blue of each pixel, row by row.
  std::vector<std::uint8_t> rgb;

  // The colour at (x, y).
  std::vector<int> at(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * width + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

// The whole screen now; absent without an X display.
std::optional<ScreenImage> captureScreen();
// Writes the image as a PNG; false when it cannot.
bool savePNG(const ScreenImage& image, const std::string& path);

}  // namespace e2e

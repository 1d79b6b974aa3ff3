#pragma once
// A PNG screenshot read into memory, for tests that look at its colours.
#include <optional>
#include <string>
#include <vector>

namespace e2e {

class ScreenshotPixels {
 public:
  // Nothing when the file cannot be read; `error` then says why.
  static std::optional<ScreenshotPixels> load(const std::string& path, std::string& error);

  int width() const { return width_; }
  int height() const { return height_; }
  // The colour at (x, y) as {red, green, blue}.
  std::vector<int> rgb(int x, int y) const;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<unsigned char> pixels_;  // GDK's default memory format: B, G, R, A
};

}  // namespace e2e

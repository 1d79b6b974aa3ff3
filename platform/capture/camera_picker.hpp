#pragma once
// The camera screen: a live view of the camera over the application window with a
// shutter, a cancel button and, when asked for movies, a video mode with its running
// time. It hands back what was taken (a still image, or the path of a movie file it
// wrote) or that the person cancelled; the owner then dismisses it.
#include "platform/capture/capture_result.hpp"
#include "platform/foundation/json.hpp"
#include "platform/ui/geometry.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace twk {

// Uniform type identifiers of the media the camera offers.
inline constexpr const char* kUTTypeImage = "public.image";
inline constexpr const char* kUTTypeMovie = "public.movie";
inline constexpr const char* kUTTypeVideo = "public.video";

// A still picture held in memory.
class CapturedImage {
 public:
  virtual ~CapturedImage() = default;
  // Pixels.
  virtual Size size() const = 0;
  // `quality` from 0.0 (smallest) to 1.0 (best).
  virtual CaptureResult<Bytes> jpegData(double quality) const = 0;
  virtual CaptureResult<Bytes> pngData() const = 0;
};

struct CameraPickerConfiguration {
  // kUTTypeImage, kUTTypeMovie or kUTTypeVideo; the first one is the mode shown first.
  std::vector<std::string> mediaTypes;
  // Seconds; a movie stops by itself at this length.
  std::optional<double> videoMaximumDuration;
  // The folder movie files are written to.
  std::string movieDirectory;
};

// What the screen hands back when something was taken.
struct PickedMedia {
  std::optional<std::string> mediaType;
  std::shared_ptr<CapturedImage> originalImage;
  std::optional<std::string> mediaPath;
};

class CameraPicker {
 public:
  using PickedHandler = std::function<void(const PickedMedia&)>;
  using CancelledHandler = std::function<void()>;

  virtual ~CameraPicker() = default;
  // Takes the screen away; no handler runs after this.
  virtual void dismiss() = 0;
};

enum class CameraAuthorizationStatus { NotDetermined, Restricted, Denied, Authorized };

}  // namespace twk

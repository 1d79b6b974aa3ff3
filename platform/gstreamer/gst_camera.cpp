#include "platform/gstreamer/gst_camera.hpp"

#include "platform/gstreamer/gst_floating.hpp"

#include <cstdlib>
#include <string_view>

namespace twk {

namespace {

const char* cameraDescription() {
  const char* description = std::getenv("TANWICK_CAMERA_SOURCE");
  return description && *description ? description : nullptr;
}

bool installed(const char* factory) {
  g_autoptr(GstElementFactory) found = gst_element_factory_find(factory);
  return found != nullptr;
}

// The element of the first camera the device monitor lists whose source is `factory`.
GstElement* deviceSource(std::string_view factory) {
  g_autoptr(GstDeviceMonitor) monitor = gst_device_monitor_new();
  gst_device_monitor_add_filter(monitor, "Video/Source", nullptr);
  GList* devices = gst_device_monitor_get_devices(monitor);
  GstElement* chosen = nullptr;
  for (GList* item = devices; item && !chosen; item = item->next) {
    // A device has to make its element before the factory can be compared; elements of another
    // factory are released, and the loop stops at the first match.
    GstElement* element = gst_device_create_element(GST_DEVICE(item->data), nullptr);
    if (!element) continue;
    GstElementFactory* made = gst_element_get_factory(element);
    if (made && factory == GST_OBJECT_NAME(made)) {
      chosen = element;
    } else {
      releaseElement(element);
    }
  }
  g_list_free_full(devices, gst_object_unref);
  return chosen;
}

GstElement* firstDeviceCamera() {
  for (const char* factory : {"pipewiresrc", "v4l2src"}) {
    if (!installed(factory)) continue;
    if (GstElement* source = deviceSource(factory)) return source;
  }
  return nullptr;
}

}  // namespace

bool cameraIsAvailable() {
  // The description is not parsed here; a faulty one shows only in makeCameraSource().
  if (cameraDescription()) return true;
  GstElement* source = firstDeviceCamera();
  if (!source) return false;
  releaseElement(source);
  return true;
}

Result<GstElement*, std::string> makeCameraSource() {
  if (const char* description = cameraDescription()) {
    g_autoptr(GError) parseError = nullptr;
    GstElement* bin = gst_parse_bin_from_description(description, TRUE, &parseError);
    if (!bin) return std::string("TANWICK_CAMERA_SOURCE: ") + (parseError ? parseError->message : "cannot be read");
    return bin;
  }
  GstElement* source = firstDeviceCamera();
  if (!source) return std::string("There is no camera.");
  return source;
}

std::optional<MovieFormat> movieFormat() {
  const char* aac = installed("avenc_aac") ? "avenc_aac" : installed("voaacenc") ? "voaacenc" : nullptr;
  // Each format needs its whole set: x264enc and mp4mux without an AAC encoder fall through to the
  // WebM check. The sound description ends in "mux.", a name that the picture description defines,
  // so the two belong in one pipeline.
  if (installed("x264enc") && installed("mp4mux") && aac) {
    return MovieFormat{
        "mp4", "video/mp4",
        "videoconvert name=vhead ! video/x-raw,format=I420 ! x264enc tune=zerolatency speed-preset=ultrafast ! "
        "h264parse ! mp4mux name=mux ! filesink name=file",
        "audioconvert name=ahead ! audioresample ! " + std::string(aac) + " ! queue ! mux."};
  }
  if (installed("vp8enc") && installed("webmmux") && installed("vorbisenc")) {
    return MovieFormat{"webm", "video/webm",
                       "videoconvert name=vhead ! vp8enc deadline=1 ! webmmux name=mux ! filesink name=file",
                       "audioconvert name=ahead ! audioresample ! vorbisenc ! queue ! mux."};
  }
  return std::nullopt;
}

}  // namespace twk

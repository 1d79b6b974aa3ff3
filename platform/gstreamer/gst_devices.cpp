#include "platform/gstreamer/gst_devices.hpp"

#include <cstdlib>

namespace twk {

namespace {

Result<GstElement*, std::string> makeDevice(const char* variable, const char* fallback) {
  const char* description = std::getenv(variable);
  if (!description || !*description) {
    GstElement* element = gst_element_factory_make(fallback, nullptr);
    if (!element) return std::string("The element ") + fallback + " is not installed.";
    return element;
  }
  g_autoptr(GError) parseError = nullptr;
  GstElement* bin = gst_parse_bin_from_description(description, TRUE, &parseError);
  if (!bin) return std::string(variable) + ": " + (parseError ? parseError->message : "cannot be read");
  return bin;
}

}  // namespace

Result<GstElement*, std::string> makeAudioSink() { return makeDevice("TANWICK_AUDIO_SINK", "autoaudiosink"); }

Result<GstElement*, std::string> makeAudioSource() { return makeDevice("TANWICK_AUDIO_SOURCE", "autoaudiosrc"); }

}  // namespace twk

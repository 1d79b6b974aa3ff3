/*
 * Makes the audio output and input elements, each from the description in its environment variable
 * or, when that is unset or empty, from a fallback element. The variable is read on each call, so
 * a change affects the next element made.
 */
#include "platform/gstreamer/gst_devices.hpp"

#include <cstdlib>

namespace twk {

namespace {

GstElement* makeDevice(const char* variable, const char* fallback, std::string& error) {
  const char* description = std::getenv(variable);
  if (!description || !*description) {
    GstElement* element = gst_element_factory_make(fallback, nullptr);
    if (!element) error = std::string("The element ") + fallback + " is not installed.";
    return element;
  }
  g_autoptr(GError) parseError = nullptr;
  // TRUE gives the bin ghost pads for its unlinked pads, so callers can link it like a single
  // element.
  GstElement* bin = gst_parse_bin_from_description(description, TRUE, &parseError);
  if (!bin) error = std::string(variable) + ": " + (parseError ? parseError->message : "cannot be read");
  return bin;
}

}  // namespace

GstElement* makeAudioSink(std::string& error) { return makeDevice("TANWICK_AUDIO_SINK", "autoaudiosink", error); }

GstElement* makeAudioSource(std::string& error) { return makeDevice("TANWICK_AUDIO_SOURCE", "autoaudiosrc", error); }

}  // namespace twk

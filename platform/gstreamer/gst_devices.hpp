#pragma once
// The audio output and input elements. TANWICK_AUDIO_SINK and TANWICK_AUDIO_SOURCE may
// hold a GStreamer bin description ("fakesink sync=true", "audiotestsrc is-live=true",
// "pulsesink device=..."); unset, the desktop's audio server is used through
// autoaudiosink and autoaudiosrc.
#include <gst/gst.h>

#include <string>

namespace twk {

// A floating element, or null with the reason.
GstElement* makeAudioSink(std::string& error);
GstElement* makeAudioSource(std::string& error);

}  // namespace twk

#pragma once
// The audio output and input elements. TANWICK_AUDIO_SINK and TANWICK_AUDIO_SOURCE may
// hold a GStreamer bin description ("fakesink sync=true", "audiotestsrc is-live=true",
// "pulsesink device=..."); unset, the desktop's audio server is used through
// autoaudiosink and autoaudiosrc.
#include "platform/foundation/result.hpp"

#include <gst/gst.h>

#include <string>

namespace twk {

// A floating element, or the reason there is none.
Result<GstElement*, std::string> makeAudioSink();
Result<GstElement*, std::string> makeAudioSource();

}  // namespace twk

#pragma once
// Newly made GStreamer elements start with a floating reference that a bin takes over.
// An element this code keeps for itself, or lets go of before any bin took it, goes
// through these two, so that it is released exactly once on every path.
#include <gst/gst.h>

namespace twk {

// Makes the floating reference ours; null stays null.
inline GstElement* sinkFloating(GstElement* element) {
  return element ? GST_ELEMENT(gst_object_ref_sink(element)) : nullptr;
}

// Lets go of an element no bin has taken (floating or not); null is ignored.
inline void releaseElement(GstElement* element) {
  if (element) gst_object_unref(gst_object_ref_sink(element));
}

}  // namespace twk

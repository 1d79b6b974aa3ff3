#pragma once
// Carries a pipeline's bus messages to the main run loop, whatever run loop that is (the
// GLib main context of the program, the headless loop of tests).
#include "platform/glib/object_ptr.hpp"

#include <gst/gst.h>

#include <functional>
#include <memory>

namespace twk {

class GstBusWatch {
 public:
  // `onStreamingThread` sees each message first, on the thread that posted it, and may
  // take it (true); the others reach `onMain` on the main run loop. Neither runs once
  // the watch has ended. Set the pipeline to NULL before the watch ends.
  GstBusWatch(GstElement* pipeline, std::function<void(GstMessage*)> onMain,
              std::function<bool(GstMessage*)> onStreamingThread = {});
  ~GstBusWatch();
  GstBusWatch(const GstBusWatch&) = delete;
  GstBusWatch& operator=(const GstBusWatch&) = delete;

 private:
  struct Shared;
  glib::ObjectPtr<GstBus> bus_;
  std::shared_ptr<Shared> shared_;
};

// The text of an error message ("" for other messages).
std::string gstErrorText(GstMessage* message);

}  // namespace twk

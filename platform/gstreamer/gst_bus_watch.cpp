#include "platform/gstreamer/gst_bus_watch.hpp"

#include "platform/foundation/run_loop.hpp"
#include "platform/glib/glib_box.hpp"

#include <atomic>
#include <string>

namespace twk {

// Held by the watch, the bus handler and each posted task, so a task that runs after the watch has
// gone can still read alive.
struct GstBusWatch::Shared {
  std::function<void(GstMessage*)> onMain;
  std::function<bool(GstMessage*)> onStreamingThread;
  // Read on the main thread only: tasks already posted find it false after the watch ends.
  bool alive = true;
};

GstBusWatch::GstBusWatch(GstElement* pipeline, std::function<void(GstMessage*)> onMain,
                         std::function<bool(GstMessage*)> onStreamingThread)
    : bus_(gst_element_get_bus(pipeline)),
      shared_(std::make_shared<Shared>(Shared{std::move(onMain), std::move(onStreamingThread)})) {
  gst_bus_set_sync_handler(
      bus_.get(),
      // A message the handler drops is the handler's to release: the bus hands its
      // reference over. Kept back, every level measurement (twenty a second) would stay.
      [](GstBus*, GstMessage* message, gpointer data) -> GstBusSyncReply {
        auto shared = glib::unboxed<std::shared_ptr<Shared>>(data);
        if (shared->onStreamingThread && shared->onStreamingThread(message)) {
          gst_message_unref(message);
          return GST_BUS_DROP;
        }
        mainRunLoop().post([shared, message] {
          if (shared->alive) shared->onMain(message);
          gst_message_unref(message);
        });
        return GST_BUS_DROP;
      },
      glib::boxed(shared_), &glib::freeBoxed<std::shared_ptr<Shared>>);
}

GstBusWatch::~GstBusWatch() {
  shared_->alive = false;
  gst_bus_set_sync_handler(bus_.get(), nullptr, nullptr, nullptr);
  bus_.reset();
}

std::string gstErrorText(GstMessage* message) {
  if (GST_MESSAGE_TYPE(message) != GST_MESSAGE_ERROR) return "";
  GError* error = nullptr;
  gst_message_parse_error(message, &error, nullptr);
  std::string text = error ? error->message : "";
  if (error) g_error_free(error);
  return text;
}

}  // namespace twk

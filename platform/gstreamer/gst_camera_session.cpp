#include "platform/gstreamer/gst_camera_session.hpp"

#include "platform/foundation/run_loop.hpp"
#include "platform/gstreamer/gst_devices.hpp"
#include "platform/gstreamer/gst_floating.hpp"

#include <gst/app/gstappsink.h>

namespace twk {

namespace {

// The camera, at its own size, to the frames handed to the main thread. A picture the
// main thread has not taken yet is replaced by the next one.
constexpr const char* kPreview =
    "videoconvert name=head ! tee name=t "
    "t. ! queue leaky=downstream max-size-buffers=1 ! videoconvert ! video/x-raw,format=RGBA ! "
    "appsink name=frames max-buffers=1 drop=true sync=false ";

}  // namespace

// Held by a shared pointer so that posted tasks can keep a weak one: a task still queued when the
// session is destroyed finds no slot and does nothing.
struct GstCameraSession::FrameSlot {
  FrameHandler handler;
  std::weak_ptr<FrameSlot> self;
  std::mutex mutex;
  GstSample* newest = nullptr;           // guarded by mutex
  bool posted = false;                   // guarded by mutex
  std::shared_ptr<GstCameraFrame> last;  // main thread

  ~FrameSlot() {
    if (newest) gst_sample_unref(newest);
  }

  // Streaming thread.
  void arrive(GstSample* sample) {
    bool post = false;
    {
      std::lock_guard lock(mutex);
      // The replaced picture was never delivered, so its reference ends here. If three samples
      // arrive before the main thread runs, the first two are released, one task is posted and the
      // third is delivered.
      if (newest) gst_sample_unref(newest);
      newest = sample;
      post = !posted;
      posted = true;
    }
    if (!post) return;
    mainRunLoop().post([weak = self] {
      if (auto slot = weak.lock()) slot->deliver();
    });
  }

  void deliver() {
    GstSample* sample = nullptr;
    {
      std::lock_guard lock(mutex);
      // Taking the sample and clearing posted under one lock means that a later sample always
      // posts its own task, so none is left waiting in the slot.
      std::swap(sample, newest);
      posted = false;
    }
    if (!sample) return;
    last = std::make_shared<GstCameraFrame>(sample);
    gst_sample_unref(sample);
    if (handler) handler(last);
  }
};

CaptureResult<std::unique_ptr<GstCameraSession>> GstCameraSession::preview(FrameHandler frames, EndHandler ended) {
  return start(kPreview, false, "", std::move(frames), std::move(ended));
}

CaptureResult<std::unique_ptr<GstCameraSession>> GstCameraSession::record(const std::string& path,
                                                                          const MovieFormat& format, bool withSound,
                                                                          FrameHandler frames, EndHandler ended) {
  // The extra tee branch needs an element named vhead in the finished description. With sound,
  // start also looks for one named ahead.
  std::string description = std::string(kPreview) + "t. ! queue ! vhead. " + format.picture;
  if (withSound) description += " " + format.sound;
  return start(description, withSound, path, std::move(frames), std::move(ended));
}

CaptureResult<std::unique_ptr<GstCameraSession>> GstCameraSession::start(const std::string& description, bool withAudio,
                                                                         const std::string& path, FrameHandler frames,
                                                                         EndHandler ended) {
  auto madeCamera = makeCameraSource();
  if (!madeCamera) return CaptureError{madeCamera.error()};
  GstElement* camera = *madeCamera;
  GstElement* microphone = nullptr;
  if (withAudio) {
    auto madeMicrophone = makeAudioSource();
    if (!madeMicrophone) {
      releaseElement(camera);
      return CaptureError{madeMicrophone.error()};
    }
    microphone = *madeMicrophone;
  }
  g_autoptr(GError) parseError = nullptr;
  GstElement* pipeline = gst_parse_launch(description.c_str(), &parseError);
  if (!pipeline || parseError) {
    CaptureError failure{parseError ? parseError->message : "The camera pipeline cannot be made."};
    for (GstElement* element : {pipeline, camera, microphone}) releaseElement(element);
    return failure;
  }
  std::unique_ptr<GstCameraSession> session(new GstCameraSession());
  session->pipeline_.reset(sinkFloating(pipeline));
  session->ended_ = std::move(ended);
  session->frames_ = std::make_shared<FrameSlot>();
  session->frames_->handler = std::move(frames);
  session->frames_->self = session->frames_;

  const auto linkInto = [&](GstElement* source, const char* name) {
    g_autoptr(GstElement) head = gst_bin_get_by_name(GST_BIN(pipeline), name);
    gst_bin_add(GST_BIN(pipeline), source);
    return head && gst_element_link(source, head);
  };
  bool linked = linkInto(camera, "head");
  if (microphone) linked = linkInto(microphone, "ahead") && linked;
  if (!linked) return CaptureError{"The camera cannot be connected."};
  if (g_autoptr(GstElement) file = gst_bin_get_by_name(GST_BIN(pipeline), "file")) {
    g_object_set(file, "location", path.c_str(), nullptr);
  }
  g_autoptr(GstElement) sink = gst_bin_get_by_name(GST_BIN(pipeline), "frames");
  GstAppSinkCallbacks callbacks{};
  callbacks.new_sample = [](GstAppSink* appsink, gpointer data) {
    if (GstSample* sample = gst_app_sink_pull_sample(appsink)) static_cast<FrameSlot*>(data)->arrive(sample);
    return GST_FLOW_OK;
  };
  // The pipeline stops before the slot goes, so the raw pointer outlives every call.
  gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, session->frames_.get(), nullptr);

  GstCameraSession* raw = session.get();
  session->watch_ = std::make_unique<GstBusWatch>(session->pipeline_.get(), [raw](GstMessage* message) {
    // The watch ends with the session, so no message reaches a session that is gone.
    raw->onMain(message);
  });
  if (gst_element_set_state(session->pipeline_.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    return CaptureError{"The camera cannot be started."};
  }
  return session;
}

GstCameraSession::~GstCameraSession() {
  gst_element_set_state(pipeline_.get(), GST_STATE_NULL);
  watch_.reset();
  pipeline_.reset();
}

void GstCameraSession::onMain(GstMessage* message) {
  const auto type = GST_MESSAGE_TYPE(message);
  if (over_ || (type != GST_MESSAGE_ERROR && type != GST_MESSAGE_EOS)) return;
  over_ = true;
  gst_element_set_state(pipeline_.get(), GST_STATE_NULL);
  const std::optional<std::string> failure =
      type == GST_MESSAGE_ERROR ? std::optional<std::string>(gstErrorText(message)) : std::nullopt;
  if (ended_) ended_(failure);
}

void GstCameraSession::finish() {
  if (!over_) gst_element_send_event(pipeline_.get(), gst_event_new_eos());
}

// Call on the main thread, because deliver writes this pointer there without the lock.
std::shared_ptr<GstCameraFrame> GstCameraSession::lastFrame() const { return frames_->last; }

}  // namespace twk

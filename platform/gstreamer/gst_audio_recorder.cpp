// The level element still reports its values in a GValueArray.
#define GLIB_DISABLE_DEPRECATION_WARNINGS
#include "platform/gstreamer/gst_audio_recorder.hpp"

#include "platform/foundation/run_loop.hpp"
#include "platform/gstreamer/gst_devices.hpp"
#include "platform/gstreamer/gst_floating.hpp"
#include "platform/gstreamer/gst_wav_completion.hpp"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <vector>

namespace twk {

namespace {

// The longest wait for the input to deliver its first samples.
constexpr auto kDeviceTimeout = std::chrono::seconds(5);
// The longest wait for the file to be completed at a stop; the end of the stream takes
// milliseconds, so only an input that hangs makes the program's end wait this long.
constexpr auto kCompletionTimeout = std::chrono::milliseconds(1500);
constexpr GstClockTime kLevelInterval = 50 * GST_MSECOND;
// Bits a second for AAC of medium quality, mono.
constexpr int kMediumAacBitrate = 64000;

// Float wins over any bit depth, and a missing or unlisted depth, 12 for example, becomes 16-bit.
// Eight-bit samples are unsigned because WAV stores them so.
std::string pcmFormat(const AudioRecorderSettings& settings) {
  if (settings.linearPCMIsFloat.value_or(false)) return "F32LE";
  switch (settings.linearPCMBitDepth.value_or(16)) {
    case 8: return "U8";
    case 24: return "S24LE";
    case 32: return "S32LE";
    default: return "S16LE";
  }
}

// Takes the first installed encoder in this order, or null when there is none. The property is
// looked up first because setting one that an element lacks makes GLib log a warning.
GstElement* makeAacEncoder() {
  for (const char* name : {"fdkaacenc", "avenc_aac", "voaacenc"}) {
    if (GstElement* encoder = gst_element_factory_make(name, nullptr)) {
      if (g_object_class_find_property(G_OBJECT_GET_CLASS(encoder), "bitrate")) {
        g_object_set(encoder, "bitrate", kMediumAacBitrate, nullptr);
      }
      return encoder;
    }
  }
  return nullptr;
}

// A bare file name has an empty parent, which is no directory, so the path must name its folder.
// The error_code overload keeps a file system error from throwing.
bool folderIsWritable(const std::string& path) {
  std::error_code ignored;
  const auto folder = std::filesystem::path(path).parent_path();
  return std::filesystem::is_directory(folder, ignored) && ::access(folder.c_str(), W_OK) == 0;
}

}  // namespace

Result<std::shared_ptr<GstAudioRecorder>, std::string> GstAudioRecorder::make(const std::string& path,
                                                                              const AudioRecorderSettings& settings) {
  if (!folderIsWritable(path)) return "The folder of '" + path + "' does not exist or cannot be written.";
  const bool pcm = settings.formatID == kAudioFormatLinearPCM;
  auto source = makeAudioSource();
  std::vector<GstElement*> chain{
      source.valueOr(nullptr),
      gst_element_factory_make("audioconvert", nullptr),
      gst_element_factory_make("audioresample", nullptr),
      gst_element_factory_make("capsfilter", nullptr),
      gst_element_factory_make("level", nullptr),
      gst_element_factory_make("valve", nullptr),
  };
  if (pcm) {
    chain.push_back(gst_element_factory_make("wavenc", nullptr));
  } else {
    chain.push_back(gst_element_factory_make("audioconvert", nullptr));
    chain.push_back(makeAacEncoder());
    chain.push_back(gst_element_factory_make("mp4mux", nullptr));
  }
  chain.push_back(gst_element_factory_make("filesink", nullptr));
  if (std::find(chain.begin(), chain.end(), nullptr) != chain.end()) {
    for (GstElement* element : chain) releaseElement(element);
    if (!source) return source.error();
    return std::string(pcm ? "The WAV encoder is not installed." : "No AAC encoder is installed.");
  }

  std::shared_ptr<GstAudioRecorder> recorder(new GstAudioRecorder());
  recorder->path_ = path;
  recorder->pcm_ = pcm;
  recorder->pipeline_.reset(sinkFloating(gst_pipeline_new(nullptr)));
  for (GstElement* element : chain) gst_bin_add(GST_BIN(recorder->pipeline_.get()), element);
  for (size_t i = 0; i + 1 < chain.size(); ++i) gst_element_link(chain[i], chain[i + 1]);

  g_autoptr(GstCaps) caps =
      gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, pcmFormat(settings).c_str(), "rate", G_TYPE_INT,
                          static_cast<int>(settings.sampleRate), "channels", G_TYPE_INT, settings.numberOfChannels,
                          "layout", G_TYPE_STRING, "interleaved", nullptr);
  g_object_set(chain[3], "caps", caps, nullptr);
  g_object_set(chain[4], "post-messages", TRUE, "interval", kLevelInterval, nullptr);
  recorder->valve_ = chain[5];
  g_object_set(chain.back(), "location", path.c_str(), nullptr);

  GstAudioRecorder* raw = recorder.get();
  std::weak_ptr<GstAudioRecorder> weak = recorder;
  recorder->watch_ = std::make_unique<GstBusWatch>(
      recorder->pipeline_.get(),
      [weak](GstMessage* message) {
        if (auto self = weak.lock()) self->onMain(message);
      },
      // The pipeline ends before the recorder does, so the raw pointer outlives every call.
      [raw](GstMessage* message) { return raw->onStreamingThread(message); });
  return recorder;
}

GstAudioRecorder::~GstAudioRecorder() { releasePipeline(); }

void GstAudioRecorder::releasePipeline() {
  if (!pipeline_) return;
  gst_element_set_state(pipeline_.get(), GST_STATE_NULL);
  watch_.reset();
  pipeline_.reset();
  valve_ = nullptr;
}

bool GstAudioRecorder::onStreamingThread(GstMessage* message) {
  switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ELEMENT: {
      const GstStructure* structure = gst_message_get_structure(message);
      if (!structure || !gst_structure_has_name(structure, "level")) return false;
      const GValue* rms = gst_structure_get_value(structure, "rms");
      auto* values = rms ? static_cast<GValueArray*>(g_value_get_boxed(rms)) : nullptr;
      // The first interval of a stream may measure nothing yet (NaN).
      if (values && values->n_values > 0 && std::isfinite(g_value_get_double(&values->values[0]))) {
        measuredPower_ = static_cast<float>(g_value_get_double(&values->values[0]));
      }
      std::lock_guard lock(endMutex_);
      if (!flowing_) {
        flowing_ = true;
        // The first measured samples: the recording has started.
        mainRunLoop().post([weak = weak_from_this()] {
          if (auto self = weak.lock()) self->answerStart(true);
        });
      }
      return true;
    }
    case GST_MESSAGE_EOS:
    case GST_MESSAGE_ERROR: {
      std::lock_guard lock(endMutex_);
      ended_ = true;
      if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
        failed_ = true;
        if (failure_.empty()) failure_ = gstErrorText(message);
      }
      endReached_.notify_all();
      // An error also goes to the main thread, which ends a recording that it breaks.
      return GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
    }
    default: return false;
  }
}

void GstAudioRecorder::onMain(GstMessage* message) {
  if (GST_MESSAGE_TYPE(message) != GST_MESSAGE_ERROR || finished_ || !started_) return;
  // An input that fails before it delivers (formats that do not fit) never started.
  if (startHandler_) return answerStart(false);
  releasePipeline();
  recording_ = false;
  finished_ = true;
  finishBrokenOff(gstErrorText(message));
}

void GstAudioRecorder::answerStart(bool started) {
  if (!startHandler_) return;
  if (startTimer_) mainRunLoop().cancel(*startTimer_);
  startTimer_.reset();
  if (started) {
    recording_ = true;
  } else {
    finished_ = true;
    releasePipeline();
  }
  auto handler = std::move(startHandler_);
  startHandler_ = nullptr;
  handler(started);
}

void GstAudioRecorder::finishBrokenOff(std::string reason) {
  // What reached the disk stays a valid file.
  if (pcm_) completeWavSizes(path_);
  if (reason.empty()) reason = "The recording broke off.";
  finish(false, std::move(reason));
}

GstClockTime GstAudioRecorder::runningTime() const {
  g_autoptr(GstClock) clock = gst_element_get_clock(pipeline_.get());
  if (!clock) return 0;
  return gst_clock_get_time(clock) - gst_element_get_base_time(pipeline_.get());
}

void GstAudioRecorder::start(StartHandler started) {
  if (started_) {
    mainRunLoop().post([started = std::move(started)] { started(false); });
    return;
  }
  started_ = true;
  startHandler_ = std::move(started);
  std::weak_ptr<GstAudioRecorder> weak = weak_from_this();
  if (gst_element_set_state(pipeline_.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    mainRunLoop().post([weak] {
      if (auto self = weak.lock()) self->answerStart(false);
    });
    return;
  }
  // An input that opens but never delivers fails after a while instead of hanging.
  startTimer_ = mainRunLoop().postDelayed(std::chrono::duration<double>(kDeviceTimeout).count(), [weak] {
    if (auto self = weak.lock()) {
      self->startTimer_.reset();
      self->answerStart(false);
    }
  });
}

bool GstAudioRecorder::record() {
  if (finished_ || !started_ || startHandler_) return false;
  if (!recording_) {
    pausedTotal_ += runningTime() - pausedAt_;
    g_autoptr(GstPad) pad = gst_element_get_static_pad(valve_, "src");
    gst_pad_set_offset(pad, -static_cast<gint64>(pausedTotal_));
    g_object_set(valve_, "drop", FALSE, nullptr);
    recording_ = true;
  }
  return true;
}

void GstAudioRecorder::pause() {
  if (!recording_) return;
  g_object_set(valve_, "drop", TRUE, nullptr);
  pausedAt_ = runningTime();
  recording_ = false;
}

void GstAudioRecorder::stop() {
  if (!started_ || finished_) return;
  finished_ = true;
  // Stopped while it starts, the recording ends now; the start is answered by the end.
  const bool starting = startHandler_ != nullptr;
  startHandler_ = nullptr;
  if (startTimer_) mainRunLoop().cancel(*startTimer_);
  startTimer_.reset();
  const bool paused = !recording_ && !starting;
  recording_ = false;
  if (paused) {
    // The dropping valve would hold back the input's end of stream too; the end goes
    // out past it instead, so nothing of the pause reaches the file.
    g_autoptr(GstPad) pad = gst_element_get_static_pad(valve_, "src");
    gst_pad_push_event(pad, gst_event_new_eos());
  } else {
    gst_element_send_event(pipeline_.get(), gst_event_new_eos());
  }
  bool completed = false;
  std::string failure;
  {
    std::unique_lock lock(endMutex_);
    endReached_.wait_for(lock, kCompletionTimeout, [this] { return ended_; });
    completed = ended_ && !failed_;
    failure = ended_ ? failure_ : "The file was not completed in time.";
  }
  releasePipeline();
  if (completed) {
    finish(true);
  } else {
    finishBrokenOff(failure);
  }
}

// Copies the latest measurement, so averagePowerForChannel() stays the same between calls; it
// reads -160 when metering is off or nothing is being recorded.
void GstAudioRecorder::updateMeters() { power_ = metering_ && recording_ ? measuredPower_.load() : -160.0f; }

float GstAudioRecorder::averagePowerForChannel(int channel) const { return channel == 0 ? power_ : -160.0f; }

}  // namespace twk

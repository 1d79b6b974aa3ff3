#include "platform/gtk/gtk_system_sound.hpp"

#include "platform/foundation/log.hpp"
#include "platform/foundation/run_loop.hpp"
#include "platform/gstreamer/gst_devices.hpp"

#include <gst/gst.h>
#include <gtk/gtk.h>

#include <string>

namespace twk {
namespace {

// How long one ring of the desktop's bell counts as lasting.
constexpr double kBellSeconds = 0.4;

// One sound being played; ends itself at the end of the stream or on an error.
struct Playing {
  GstElement* pipeline = nullptr;
  unsigned busWatch = 0;
  std::function<void()> completion;

  ~Playing() {
    if (busWatch) g_source_remove(busWatch);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
  }
};

gboolean onBusMessage(GstBus*, GstMessage* message, gpointer data) {
  auto* playing = static_cast<Playing*>(data);
  switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ERROR: {
      g_autoptr(GError) error = nullptr;
      gst_message_parse_error(message, &error, nullptr);
      log("A sound could not be played: %@", error ? error->message : "unknown error");
      break;
    }
    case GST_MESSAGE_EOS: break;
    default: return G_SOURCE_CONTINUE;
  }
  // The watch ends with this return; the pipeline goes on a turn of its own.
  playing->busWatch = 0;
  mainRunLoop().post([playing] {
    auto completion = std::move(playing->completion);
    delete playing;
    completion();
  });
  return G_SOURCE_REMOVE;
}

void ringBell() {
  GListModel* toplevels = gtk_window_get_toplevels();
  if (g_list_model_get_n_items(toplevels) == 0) {
    gdk_display_beep(gdk_display_get_default());
    return;
  }
  g_autoptr(GtkWidget) window = GTK_WIDGET(g_list_model_get_item(toplevels, 0));
  gtk_widget_error_bell(window);
}

}  // namespace

std::shared_ptr<GtkSystemSoundPlayer> GtkSystemSoundPlayer::install() {
  if (!gst_is_initialized()) gst_init(nullptr, nullptr);
  auto player = std::make_shared<GtkSystemSoundPlayer>();
  setSystemSoundPlayer(player);
  return player;
}

void GtkSystemSoundPlayer::play(const std::optional<std::string>& path, std::function<void()> completion) {
  if (!path) {
    ringBell();
    mainRunLoop().postDelayed(kBellSeconds, std::move(completion));
    return;
  }
  g_autoptr(GstElement) pipeline = gst_element_factory_make("playbin", nullptr);
  g_autoptr(GstElement) sink = nullptr;
  if (pipeline) {
    auto made = makeAudioSink();
    if (made) {
      sink = *made;
    } else {
      log("The audio sink cannot be made: %@", made.error());
    }
  }
  g_autofree gchar* uri = gst_filename_to_uri(path->c_str(), nullptr);
  if (!pipeline || !sink || !uri) {
    log("A sound could not be played: %@", *path);
    mainRunLoop().post(std::move(completion));
    return;
  }
  g_object_set(pipeline, "uri", uri, "audio-sink", GST_ELEMENT(g_steal_pointer(&sink)), nullptr);
  // playbin would show a video stream in a window of its own; a beep has none to show.
  GstElement* noVideo = gst_element_factory_make("fakesink", nullptr);
  if (noVideo) g_object_set(pipeline, "video-sink", noVideo, nullptr);

  auto* playing = new Playing{GST_ELEMENT(g_steal_pointer(&pipeline)), 0, std::move(completion)};
  g_autoptr(GstBus) bus = gst_element_get_bus(playing->pipeline);
  playing->busWatch = gst_bus_add_watch(bus, &onBusMessage, playing);
  gst_element_set_state(playing->pipeline, GST_STATE_PLAYING);
}

}  // namespace twk

/*
 * Describes a media file by running GStreamer's discoverer on it and copying out the duration,
 * picture size and audio bit rate. The call blocks until the discoverer answers or times out, and
 * GStreamer must be initialised first.
 */
#include "platform/gstreamer/gst_media_description.hpp"

#include <gst/pbutils/pbutils.h>

namespace twk {

namespace {
// The longest the discoverer may read one file.
constexpr GstClockTime kDiscoverTimeout = 5 * GST_SECOND;
}  // namespace

CaptureResult<MediaDescription> describeMediaFile(const std::string& path) {
  g_autoptr(GError) error = nullptr;
  g_autoptr(GstDiscoverer) discoverer = gst_discoverer_new(kDiscoverTimeout, &error);
  if (!discoverer) return CaptureError{error ? error->message : "The discoverer cannot be made."};
  g_autofree gchar* uri = gst_filename_to_uri(path.c_str(), &error);
  if (!uri) return CaptureError{error ? error->message : "The path cannot be read."};
  g_autoptr(GstDiscovererInfo) info = gst_discoverer_discover_uri(discoverer, uri, &error);
  // An info object can come back with a result other than OK and no error set, hence the fallback
  // text.
  if (!info || gst_discoverer_info_get_result(info) != GST_DISCOVERER_OK) {
    return CaptureError{error ? error->message : "'" + path + "' holds no media."};
  }
  MediaDescription description;
  const GstClockTime duration = gst_discoverer_info_get_duration(info);
  // An unknown duration leaves the field at its default. A known one is in nanoseconds: 1500000000
  // becomes 1.5.
  if (GST_CLOCK_TIME_IS_VALID(duration)) description.duration = static_cast<double>(duration) / GST_SECOND;
  GList* videos = gst_discoverer_info_get_video_streams(info);
  // Only the first stream of each kind is described; without a video stream videoSize is left
  // unset.
  if (videos) {
    auto* video = GST_DISCOVERER_VIDEO_INFO(videos->data);
    description.videoSize = Size{static_cast<double>(gst_discoverer_video_info_get_width(video)),
                                 static_cast<double>(gst_discoverer_video_info_get_height(video))};
  }
  gst_discoverer_stream_info_list_free(videos);
  GList* audios = gst_discoverer_info_get_audio_streams(info);
  if (audios) {
    const unsigned bitrate = gst_discoverer_audio_info_get_bitrate(GST_DISCOVERER_AUDIO_INFO(audios->data));
    // Zero means that the discoverer knows no bit rate, so the field stays unset rather than
    // claiming zero.
    if (bitrate > 0) description.audioBitrate = bitrate;
  }
  gst_discoverer_stream_info_list_free(audios);
  return description;
}

}  // namespace twk

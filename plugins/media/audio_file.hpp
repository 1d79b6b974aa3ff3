#pragma once
// One record of the media registry: what the page named a media id after, where that
// resolved to, and the player or recorder working on it.
#include "platform/foundation/url.hpp"
#include "platform/media/audio_player.hpp"
#include "platform/media/audio_recorder.hpp"

#include <memory>
#include <optional>
#include <string>

struct TWKAudioFile {
  // The source text exactly as the page gave it when the record was made.
  std::string resourcePath;
  // Resolved at most once; absent until resolution succeeds.
  std::optional<twk::Url> resourceURL;
  // Made on the first start; none for streams.
  std::shared_ptr<twk::AudioPlayer> player;
  std::shared_ptr<twk::AudioRecorder> recorder;
  // The page's last settings, applied at every start.
  std::optional<double> volume;
  std::optional<double> rate;
};

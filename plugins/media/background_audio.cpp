#include "plugins/media/background_audio.hpp"

#include "platform/foundation/log.hpp"
#include "platform/media/media_backend.hpp"

void BackgroundAudio::pluginInitialize() {
  if (auto taken = twk::mediaBackend().sharedAudioSession().setCategory(twk::AVAudioSessionCategoryPlayback); !taken) {
    twk::log("%s setCategoryError=%@", "-[BackgroundAudio pluginInitialize]", taken.error());
  }
}

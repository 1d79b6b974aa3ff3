/*
 * Sets the shared audio session's category to playback when the plug-in is initialised; a refusal
 * is only logged, so start-up goes on.
 */
#include "plugins/media/background_audio.hpp"

#include "platform/foundation/log.hpp"
#include "platform/media/media_backend.hpp"

void BackgroundAudio::pluginInitialize() {
  std::string error;
  if (!twk::mediaBackend().sharedAudioSession().setCategory(twk::AVAudioSessionCategoryPlayback, error)) {
    twk::log("%s setCategoryError=%@", "-[BackgroundAudio pluginInitialize]", error);
  }
}

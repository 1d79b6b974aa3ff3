#pragma once
// Attention sounds on the desktop. A sound file plays through GStreamer (`playbin`) on
// the audio sink that the environment variable TANWICK_AUDIO_SINK describes as a
// GStreamer bin (for example "fakesink sync=true" on machines without sound), the
// desktop's automatic sink when it is unset. Without a file, the desktop's alert sound
// rings (the window's error bell) and the sound counts as over after a short pause, so
// that several rings stay apart.
#include "platform/ui/system_sound.hpp"

namespace twk {

class GtkSystemSoundPlayer : public SystemSoundPlayer {
 public:
  // Makes a fresh player the installed one and returns it.
  static std::shared_ptr<GtkSystemSoundPlayer> install();

  void play(const std::optional<std::string>& path, std::function<void()> completion) override;
};

}  // namespace twk

#pragma once
// Short sounds the program plays for attention (a beep), without the page's media.
// The program installs the player of its backend at start; a shared media layer can take
// its place later without its callers changing.
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace twk {

class SystemSoundPlayer {
 public:
  virtual ~SystemSoundPlayer() = default;
  // Plays the sound file at `path` once or, without a file, the desktop's alert sound.
  // `completion` runs once on the main run loop when the sound is over, also when it
  // could not be played.
  virtual void play(const std::optional<std::string>& path, std::function<void()> completion) = 0;
};

// The installed player. Using it before one is installed is a programming error and aborts.
SystemSoundPlayer& systemSoundPlayer();
void setSystemSoundPlayer(std::shared_ptr<SystemSoundPlayer> player);

}  // namespace twk

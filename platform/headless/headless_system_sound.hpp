#pragma once
// The headless sound player: records what is played; the test ends each sound.
#include "platform/ui/system_sound.hpp"

#include <deque>
#include <vector>

namespace twk {

class HeadlessSystemSoundPlayer : public SystemSoundPlayer {
 public:
  // Makes a fresh player the installed one and returns it.
  static std::shared_ptr<HeadlessSystemSoundPlayer> install();

  void play(const std::optional<std::string>& path, std::function<void()> completion) override;

  // Every sound started, in order (absent: the desktop's alert sound).
  const std::vector<std::optional<std::string>>& played() const { return played_; }
  // How many sounds are playing now.
  size_t playing() const { return completions_.size(); }
  // Ends the oldest sound still playing; its completion runs on the next turn of the
  // main run loop. False when none plays.
  bool finishOne();

 private:
  std::vector<std::optional<std::string>> played_;
  std::deque<std::function<void()>> completions_;
};

}  // namespace twk

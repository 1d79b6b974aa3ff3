/*
 * Holds the completion of each started sound until the test ends it, oldest first.
 */
#include "platform/headless/headless_system_sound.hpp"

#include "platform/foundation/run_loop.hpp"

namespace twk {

std::shared_ptr<HeadlessSystemSoundPlayer> HeadlessSystemSoundPlayer::install() {
  auto player = std::make_shared<HeadlessSystemSoundPlayer>();
  setSystemSoundPlayer(player);
  return player;
}

void HeadlessSystemSoundPlayer::play(const std::optional<std::string>& path, std::function<void()> completion) {
  played_.push_back(path);
  completions_.push_back(std::move(completion));
}

bool HeadlessSystemSoundPlayer::finishOne() {
  if (completions_.empty()) return false;
  auto completion = std::move(completions_.front());
  // Removed before it is posted, so playing() no longer counts this sound when its completion
  // runs.
  completions_.pop_front();
  mainRunLoop().post(std::move(completion));
  return true;
}

}  // namespace twk

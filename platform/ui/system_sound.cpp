#include "platform/ui/system_sound.hpp"

#include <cstdio>
#include <cstdlib>

namespace twk {

namespace {
std::shared_ptr<SystemSoundPlayer>& installed() {
  static std::shared_ptr<SystemSoundPlayer> player;
  return player;
}
}  // namespace

SystemSoundPlayer& systemSoundPlayer() {
  auto& player = installed();
  if (!player) {
    std::fputs("No system sound player installed\n", stderr);
    std::abort();
  }
  return *player;
}

void setSystemSoundPlayer(std::shared_ptr<SystemSoundPlayer> player) { installed() = std::move(player); }

}  // namespace twk

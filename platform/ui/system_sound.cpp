/*
 * Holds the one sound player in a file-local slot: the setter fills it and must run before the
 * getter.
 */
#include "platform/ui/system_sound.hpp"

#include "platform/foundation/installed.hpp"

namespace twk {

namespace {
Installed<SystemSoundPlayer> installed("system sound player");
}  // namespace

SystemSoundPlayer& systemSoundPlayer() { return installed.get(); }

void setSystemSoundPlayer(std::shared_ptr<SystemSoundPlayer> player) { installed.set(std::move(player)); }

}  // namespace twk

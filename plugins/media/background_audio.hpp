#pragma once
// Lets the application's audio go on when its window is hidden or minimised. On the
// desktop that is the default (a window's visibility never pauses a pipeline); the
// plug-in still sets the session's category, so the policy reads the same everywhere.
// It has no actions: only a start-up entry of the configuration loads it.
#include "host/plugin.hpp"

class BackgroundAudio : public TWKPlugin {
 public:
  BackgroundAudio() : TWKPlugin("BackgroundAudio") {}
  void pluginInitialize() override;
};

#pragma once
// The application's audio session: the category that says how its audio mixes with
// the rest of the desktop, whether it is active, and the microphone permission.
//
// On the desktop the category and activation are the application's own policy state
// (the audio server mixes every application); a backend may still refuse activation.
#include "platform/foundation/result.hpp"

#include <functional>
#include <string>

namespace twk {

inline constexpr const char* AVAudioSessionCategoryAmbient = "AVAudioSessionCategoryAmbient";
inline constexpr const char* AVAudioSessionCategorySoloAmbient = "AVAudioSessionCategorySoloAmbient";
inline constexpr const char* AVAudioSessionCategoryPlayback = "AVAudioSessionCategoryPlayback";
inline constexpr const char* AVAudioSessionCategoryRecord = "AVAudioSessionCategoryRecord";
inline constexpr const char* AVAudioSessionCategoryPlayAndRecord = "AVAudioSessionCategoryPlayAndRecord";

class AudioSession {
 public:
  virtual ~AudioSession() = default;

  const std::string& category() const { return category_; }
  // The reason, when the category cannot be taken.
  virtual Result<void, std::string> setCategory(const std::string& category);
  // The reason, when the session cannot be (de)activated.
  virtual Result<void, std::string> setActive(bool active);
  bool isActive() const { return active_; }

  // Whether the platform models a microphone permission at all.
  virtual bool answersToRecordPermission() const { return false; }
  // Asks (at most once per application where the answer is remembered); `answer` runs
  // on the main run loop.
  virtual void requestRecordPermission(std::function<void(bool granted)> answer);

 private:
  std::string category_ = AVAudioSessionCategorySoloAmbient;
  bool active_ = false;
};

}  // namespace twk

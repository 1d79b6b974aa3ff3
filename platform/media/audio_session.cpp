/*
 * Default session behaviour: category and activation are stored and accepted, with the failure
 * reason left untouched.
 */
#include "platform/media/audio_session.hpp"

#include "platform/foundation/run_loop.hpp"

namespace twk {

bool AudioSession::setCategory(const std::string& category, std::string&) {
  category_ = category;
  return true;
}

bool AudioSession::setActive(bool active, std::string&) {
  active_ = active;
  return true;
}

void AudioSession::requestRecordPermission(std::function<void(bool granted)> answer) {
  // Posted, so `answer` runs after this call returns.
  mainRunLoop().post([answer = std::move(answer)] { answer(true); });
}

}  // namespace twk

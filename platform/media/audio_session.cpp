#include "platform/media/audio_session.hpp"

#include "platform/foundation/run_loop.hpp"

namespace twk {

Result<void, std::string> AudioSession::setCategory(const std::string& category) {
  category_ = category;
  return {};
}

Result<void, std::string> AudioSession::setActive(bool active) {
  active_ = active;
  return {};
}

void AudioSession::requestRecordPermission(std::function<void(bool granted)> answer) {
  // Posted, so `answer` runs after this call returns.
  mainRunLoop().post([answer = std::move(answer)] { answer(true); });
}

}  // namespace twk

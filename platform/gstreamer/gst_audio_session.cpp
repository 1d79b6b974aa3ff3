#include "platform/gstreamer/gst_audio_session.hpp"

#include "platform/web/permission_question.hpp"

namespace twk {

void GstAudioSession::requestRecordPermission(std::function<void(bool granted)> answer) {
  askPermissionOnce(microphoneQuestion(), std::move(answer));
}

}  // namespace twk

#include "platform/gstreamer/gst_audio_session.hpp"

#include "platform/foundation/permission_store_test_fixture.hpp"
#include "platform/headless/headless_run_loop.hpp"
#include "platform/headless/headless_web_backend.hpp"

#include <gtest/gtest.h>

namespace twk {
namespace {

class GstAudioSessionTest : public PermissionStoreTest {};

TEST_F(GstAudioSessionTest, TheMicrophoneIsAskedForWhateverAPageWroteIntoTheUserDefaults) {
  auto loop = HeadlessRunLoop::install();
  auto presenter = HeadlessWebUIPresenter::install();
  plantInStandardDefaults("TWKMicrophonePermission");
  GstAudioSession session;
  std::optional<bool> answer;
  session.requestRecordPermission([&](bool granted) { answer = granted; });
  loop->runUntilIdle();
  EXPECT_EQ(answer, std::nullopt);
  ASSERT_EQ(presenter->alerts().size(), 1u);
  EXPECT_EQ(presenter->alerts()[0].alert.title, "Microphone");
  ASSERT_TRUE(presenter->answer(0));
  loop->runUntilIdle();
  EXPECT_EQ(answer, std::optional(true));
  EXPECT_EQ(PermissionStore::current()->answer(PermissionStore::kMicrophone), std::optional(true));
}

}  // namespace
}  // namespace twk

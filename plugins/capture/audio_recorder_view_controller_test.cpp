#include "plugins/capture/audio_recorder_view_controller.hpp"

#include "plugins/capture/capture_test_fixture.hpp"

namespace {

class AudioRecorderScreenTest : public CaptureTest {
 protected:
  // A capture whose screen is up; its screen.
  std::shared_ptr<twk::HeadlessAudioRecorderScreen> open(const Json& options = Json::object()) {
    // The callback id "Audio" is fixed here because expectClip and the failure checks compare
    // against it.
    send("captureAudio", Json::array({options}), "Audio");
    // The last screen, not a fixed index: some tests open several screens in turn.
    return capture->recorderScreens.back();
  }

  // The answer of a screen that closed with the clip in the temporary folder.
  void expectClip(const TWKPageCallback& answer, const std::string& name) {
    EXPECT_EQ(answer.callbackId, "Audio");
    EXPECT_EQ(answer.status, 1);
    const Json& clip = answer.message.at(0);
    EXPECT_EQ(clip["name"], name);
    EXPECT_EQ(clip["fullPath"], temporary(name));
    EXPECT_EQ(clip["type"], "audio/wav");
    EXPECT_EQ(clip["localURL"], "twkfile://localhost/temporary/" + name);
  }

  // What closing must leave behind for the next capture: no controller, the busy flag down, and
  // the audio session inactive in the play-and-record category, whether or not a recording ever
  // started.
  void expectClosed(const twk::HeadlessAudioRecorderScreen& screen) {
    EXPECT_TRUE(screen.closed());
    EXPECT_FALSE(plugin->inUse());
    EXPECT_EQ(plugin->audioRecorder(), nullptr);
    EXPECT_EQ(media->session().category(), twk::AVAudioSessionCategoryPlayAndRecord);
    EXPECT_FALSE(media->session().isActive());
  }
};

// 65 seconds is one full minute and 5 left over, so "1:05"; 720 gives twelve minutes and "12:00".
TEST_F(AudioRecorderScreenTest, TimeTextShowsMinutesWithoutAndSecondsWithLeadingZero) {
  const std::pair<int, const char*> cases[] = {{0, "0:00"},  {7, "0:07"},    {59, "0:59"},   {60, "1:00"},
                                               {65, "1:05"}, {720, "12:00"}, {3599, "59:59"}};
  for (const auto& [seconds, text] : cases) EXPECT_EQ(TWKAudioRecorderViewController::formatTime(seconds), text);
}

TEST_F(AudioRecorderScreenTest, DoneBeforeRecordingAnswersNoMediaFiles) {
  // Null options have to work like an empty dictionary: the screen opens without a limit.
  auto screen = open(nullptr);
  EXPECT_TRUE(plugin->inUse());
  EXPECT_EQ(screen->timeText(), "0:00");
  EXPECT_TRUE(screen->recordEnabled());
  EXPECT_TRUE(screen->doneEnabled());
  // The clip file is chosen and its recorder made on opening, before the record button is pressed.
  EXPECT_EQ(media->recordings().at(0).path, temporary("audio_001.wav"));
  EXPECT_TRUE(answers().empty());
  screen->pressDone();
  loop->runUntilIdle();
  // Error status 9 with code 3, CAPTURE_NO_MEDIA_FILES: a recorder that never ran does not count
  // as a clip.
  EXPECT_EQ(answers(), std::vector<TWKPageCallback>{failure("Audio", 9, 3)});
  expectClosed(*screen);
}

TEST_F(AudioRecorderScreenTest, RecordStopDoneAnswersTheClipAndTheLabelRuns) {
  media->session().setRecordPermission(true);
  auto screen = open();
  screen->pressRecord();
  loop->runUntilIdle();
  EXPECT_EQ(media->session().permissionRequests(), 1);
  EXPECT_TRUE(screen->recording());
  EXPECT_FALSE(screen->doneEnabled());
  // The label starts with a dot; half a second later it has the colon form that formatTime gives
  // for zero.
  EXPECT_EQ(screen->timeText(), "0.00");
  EXPECT_EQ(media->session().category(), twk::AVAudioSessionCategoryRecord);
  EXPECT_TRUE(media->session().isActive());
  loop->advance(0.5);
  EXPECT_EQ(screen->timeText(), "0:00");
  // 0.5 and 58.5 make 59 seconds in all; one more second crosses the minute.
  loop->advance(58.5);
  EXPECT_EQ(screen->timeText(), "0:59");
  loop->advance(1);
  EXPECT_EQ(screen->timeText(), "1:00");

  screen->pressRecord();
  loop->runUntilIdle();
  EXPECT_FALSE(screen->recording());
  EXPECT_TRUE(screen->doneEnabled());
  EXPECT_FALSE(screen->closed());
  EXPECT_TRUE(answers().empty());
  // Five idle seconds after the stop must not move the label, so its timer has to end with the
  // recording.
  loop->advance(5);
  EXPECT_EQ(screen->timeText(), "1:00");
  EXPECT_TRUE(screen->announcements().empty());

  screen->pressDone();
  loop->runUntilIdle();
  auto answered = answers();
  ASSERT_EQ(answered.size(), 1u);
  expectClip(answered[0], "audio_001.wav");
  expectClosed(*screen);
  EXPECT_EQ(loop->pendingTimers(), 0u);
}

TEST_F(AudioRecorderScreenTest, TimedRecordingStopsByItselfAndAnnouncesIt) {
  auto screen = open(Json{{"duration", 5}});
  screen->pressRecord();
  loop->runUntilIdle();
  loop->advance(4.9);
  EXPECT_TRUE(screen->recording());
  loop->advance(0.1);
  EXPECT_FALSE(screen->recording());
  EXPECT_TRUE(screen->doneEnabled());
  EXPECT_TRUE(screen->announcements().empty());
  // The announcement follows the stop by up to half a second; at the moment of the stop itself
  // there is none yet.
  loop->advance(0.5);
  EXPECT_EQ(screen->announcements(), std::vector<std::string>{"timed recording complete"});
  screen->pressDone();
  loop->runUntilIdle();
  expectClip(answers().at(0), "audio_001.wav");

  // Stopped early by the button: the clip, and no announcement.
  twk::testing::writeFile(temporary("audio_001.wav"), "RIFF");
  // The file just written takes the first number, so this screen has to choose audio_002.wav.
  auto second = open(Json{{"duration", 5}});
  second->pressRecord();
  loop->runUntilIdle();
  loop->advance(2);
  second->pressRecord();
  // Twelve seconds since the start, well past the limit of five: a limit timer that outlived the
  // early stop would show up here.
  loop->advance(10);
  EXPECT_TRUE(second->announcements().empty());
  second->pressDone();
  loop->runUntilIdle();
  expectClip(answers().at(0), "audio_002.wav");
}

TEST_F(AudioRecorderScreenTest, RecordingAgainReplacesTheClipInTheSameFile) {
  auto screen = open();
  for (int take = 0; take < 2; ++take) {
    screen->pressRecord();
    loop->runUntilIdle();
    loop->advance(1);
    screen->pressRecord();
    loop->runUntilIdle();
  }
  // One entry for each recorder made: the first on opening, the second for the second take, both
  // on the same path.
  ASSERT_EQ(media->recordings().size(), 2u);
  EXPECT_EQ(media->recordings()[0].path, temporary("audio_001.wav"));
  EXPECT_EQ(media->recordings()[1].path, temporary("audio_001.wav"));
  EXPECT_EQ(media->recordings()[1].settings.formatID, twk::kAudioFormatLinearPCM);
  screen->pressDone();
  loop->runUntilIdle();
  auto answered = answers();
  ASSERT_EQ(answered.size(), 1u);
  expectClip(answered[0], "audio_001.wav");
}

TEST_F(AudioRecorderScreenTest, FailuresCloseTheScreenWithInternalError) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    bool pressRecord;
    const char* logLine;
  };
  const std::vector<Case> cases{
      {"recorder cannot be made", [&] { media->failNextRecorder("No input."); }, false,
       "Failed to initialize AVAudioRecorder: No input.\n"},
      {"permission refused", [&] { media->session().setRecordPermission(false); }, true,
       "Error creating audio session, microphone permission denied."},
      {"session cannot be activated", [&] { media->session().failNextActivation("Busy."); }, true, nullptr},
      {"input does not start", [&] { media->failNextRecordStart(); }, true, "error recording audio"},
  };
  for (const auto& testCase : cases) {
    // Permission and log carry over from one case to the next, so both are reset; otherwise the
    // refusal would also fail the cases after it.
    media->session().setRecordPermission(std::nullopt);
    log.clear();
    testCase.arrange();
    auto screen = open();
    if (testCase.pressRecord) {
      screen->pressRecord();
      loop->runUntilIdle();
    }
    EXPECT_EQ(answers(), std::vector<TWKPageCallback>{failure("Audio", 9, 0)}) << testCase.name;
    expectClosed(*screen);
    // A null logLine means that the case makes no demand on the log.
    if (testCase.logLine) {
      EXPECT_TRUE(log.contains(testCase.logLine)) << testCase.name;
    }
  }
}

TEST_F(AudioRecorderScreenTest, ClosingWhileRecordingCompletesTheClip) {
  auto screen = open(Json{{"duration", 30}});
  screen->pressRecord();
  loop->runUntilIdle();
  loop->advance(3);
  // Done is disabled while recording; the window's own close still ends the screen.
  screen->pressDone();
  EXPECT_FALSE(screen->closed());
  plugin->audioRecorder()->dismissAudioView();
  loop->runUntilIdle();
  expectClip(answers().at(0), "audio_001.wav");
  expectClosed(*screen);
  // Runs past the 30-second limit set at the start: a timer left over from the recording would
  // announce or answer a second time.
  loop->advance(60);
  EXPECT_TRUE(screen->announcements().empty());
  EXPECT_TRUE(answers().empty());
}

}  // namespace

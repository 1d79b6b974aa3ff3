// Recording on the headless backend: formats by extension, the recorder's life, the
// microphone permission and metering.
#include "plugins/media/sound_test_fixture.hpp"

namespace {

// Sends recording commands to a started plugin and checks both ends of the path: what the headless
// backend was asked to record, and which statuses reach the page. No source file has to exist
// beforehand, because a recording creates its own. Reading statuses() or answers() empties the
// queue, so checks follow the commands they belong to.
class SoundRecordingTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    start();
  }
  // Expects exactly one answer, so earlier answers must have been read before. The fallback -1
  // cannot be mistaken for an amplitude, which lies between 0 and 1.
  double amplitudeOf(const std::string& id) {
    send("getCurrentAmplitudeAudio", {id});
    const auto answer = answers();
    EXPECT_EQ(answer.size(), 1u);
    return answer.empty() ? -1 : answer[0].message.get<double>();
  }
};

TEST_F(SoundRecordingTest, TheExtensionChoosesTheFormat) {
  send("startRecordingAudio", {"w", "memo.wav"});
  send("startRecordingAudio", {"m", "memo.m4a"});
  // Upper case passes as an extension for recording but does not select PCM, so this one is
  // recorded as AAC.
  send("startRecordingAudio", {"W", "loud.WAV"});
  const auto& recordings = backend->recordings();
  ASSERT_EQ(recordings.size(), 3u);
  // A plain name is placed in the temporary folder.
  EXPECT_EQ(recordings[0].path, directories.temporary + "/memo.wav");
  EXPECT_EQ(recordings[0].settings.formatID, twk::kAudioFormatLinearPCM);
  EXPECT_EQ(recordings[0].settings.linearPCMBitDepth, 16);
  EXPECT_EQ(recordings[0].settings.linearPCMIsBigEndian, false);
  EXPECT_EQ(recordings[0].settings.linearPCMIsFloat, false);
  // Settings of the other format stay unset rather than getting a default, here and for the PCM
  // depth below.
  EXPECT_EQ(recordings[0].settings.encoderAudioQuality, std::nullopt);
  for (size_t i : {1, 2}) {
    EXPECT_EQ(recordings[i].settings.formatID, twk::kAudioFormatMPEG4AAC) << i;
    EXPECT_EQ(recordings[i].settings.encoderAudioQuality, twk::AVAudioQualityMedium) << i;
    EXPECT_EQ(recordings[i].settings.linearPCMBitDepth, std::nullopt) << i;
  }
  for (const auto& recording : recordings) {
    EXPECT_EQ(recording.settings.sampleRate, 44100);
    EXPECT_EQ(recording.settings.numberOfChannels, 1);
  }
  EXPECT_EQ(backend->session().category(), twk::AVAudioSessionCategoryRecord);
}

TEST_F(SoundRecordingTest, PauseResumeStopAndMetering) {
  send("startRecordingAudio", {"r", "memo.wav"});
  backend->setInputPower(-20);
  // The amplitude is not the plain ratio, which would be 0.1 for -20 dB.
  EXPECT_NEAR(amplitudeOf("r"), 0.3148, 1e-4);
  send("pauseRecordingAudio", {"r"});
  EXPECT_EQ(amplitudeOf("r"), 0);  // a paused recorder measures nothing
  send("resumeRecordingAudio", {"r"});
  send("stopRecordingAudio", {"r"});
  // State 4 at the end comes from the recorder's finish handler, not from the stop command itself.
  // The amplitude queries leave no trace in this list.
  EXPECT_EQ(statuses(), (std::vector<MediaStatus>{state("r", 2), state("r", 3), state("r", 2), state("r", 4)}));
  for (const char* line : {"Started recording audio sample 'memo.wav'", "Paused recording audio sample 'memo.wav'",
                           "Resumed recording audio sample 'memo.wav'", "Stopped recording audio sample 'memo.wav'",
                           "Finished recording audio sample 'memo.wav'"}) {
    EXPECT_TRUE(log.contains(line)) << line;
  }
  EXPECT_FALSE(backend->session().isActive());
  // Ids without a recorder are left alone.
  send("stopRecordingAudio", {"nobody"});
  send("pauseRecordingAudio", {"nobody"});
  send("resumeRecordingAudio", {"nobody"});
  // An unknown id still gets an answer, so a page waiting for the level is not left hanging.
  EXPECT_EQ(amplitudeOf("nobody"), 0);
  EXPECT_TRUE(statuses().empty());
}

// The second start names another file, but the record keeps its first source, so both recordings
// go to memo.wav. The first recorder has to end before that, which is why state 4 stands between
// the two running states.
TEST_F(SoundRecordingTest, ASecondStartStopsTheFirstRecorder) {
  send("startRecordingAudio", {"r", "memo.wav"});
  auto first = sound->soundCache().at("r").recorder;
  send("startRecordingAudio", {"r", "other.wav"});
  EXPECT_FALSE(first->isRecording());
  EXPECT_EQ(statuses(), (std::vector<MediaStatus>{state("r", 2), state("r", 4), state("r", 2)}));
  ASSERT_EQ(backend->recordings().size(), 2u);
  EXPECT_EQ(backend->recordings()[1].path, directories.temporary + "/memo.wav");
}

TEST_F(SoundRecordingTest, FailuresEachGetTheirMessage) {
  // An extension that is not accepted gives two errors: one from resolving the source and one from
  // the start command.
  send("startRecordingAudio", {"a", "memo.mp3"});
  EXPECT_EQ(statuses(), (std::vector<MediaStatus>{error("a", 1, "Cannot use audio file from resource 'memo.mp3'"),
                                                  error("a", 1, "Could not record audio at 'memo.mp3'")}));
  // With no usable source there is no record to take a path from, hence "(null)" in the second
  // message.
  send("startRecordingAudio", {"b", nullptr});
  EXPECT_EQ(statuses(), (std::vector<MediaStatus>{error("b", 1, "invalid media src argument"),
                                                  error("b", 1, "Could not record audio at '(null)'")}));

  // From here on the sources are fine and each case fails one step later: activating the session,
  // making the recorder, starting it. Each of them gives a single error.
  backend->session().failNextActivation("The input is busy.");
  send("startRecordingAudio", {"c", "c.wav"});
  EXPECT_EQ(statuses(), (std::vector<MediaStatus>{error("c", 1, "Unable to record audio: The input is busy.")}));

  backend->failNextRecorder("The folder cannot be written.");
  send("startRecordingAudio", {"d", "d.wav"});
  EXPECT_EQ(statuses(), (std::vector<MediaStatus>{
                            error("d", 1, "Failed to initialize AVAudioRecorder: The folder cannot be written.\n")}));
  // The record survives a failed start, but without a recorder.
  EXPECT_EQ(sound->soundCache().at("d").recorder, nullptr);

  backend->failNextRecordStart();
  send("startRecordingAudio", {"e", "e.wav"});
  EXPECT_EQ(statuses(), (std::vector<MediaStatus>{error("e", 1, "Failed to start recording using AVAudioRecorder")}));
  EXPECT_EQ(sound->soundCache().at("e").recorder, nullptr);
  EXPECT_FALSE(backend->session().isActive());
}

TEST_F(SoundRecordingTest, ARefusedPermissionLeavesNoRecorderAndOneError) {
  backend->session().setRecordPermission(false);
  send("startRecordingAudio", {"r", "memo.wav"});
  EXPECT_EQ(statuses(),
            (std::vector<MediaStatus>{error("r", 1, "Error creating audio session, microphone permission denied.")}));
  // One request and no recording: the refusal must come before a recorder is made.
  EXPECT_EQ(backend->session().permissionRequests(), 1);
  EXPECT_EQ(sound->soundCache().at("r").recorder, nullptr);
  EXPECT_TRUE(backend->recordings().empty());
  EXPECT_TRUE(log.contains("Error creating audio session, microphone permission denied."));

  backend->session().setRecordPermission(true);
  // The record left by the refusal is used again, and the start now gives the running state alone.
  send("startRecordingAudio", {"r", "memo.wav"});
  EXPECT_EQ(statuses(), (std::vector<MediaStatus>{state("r", 2)}));
}

TEST_F(SoundRecordingTest, ReleaseAndTerminationCompleteTheRecording) {
  send("startRecordingAudio", {"r", "memo.wav"});
  // Release removes the record, so the recorder is fetched first to check afterwards that it was
  // stopped.
  auto recorder = sound->soundCache().at("r").recorder;
  send("release", {"r"});
  EXPECT_FALSE(recorder->isRecording());
  EXPECT_TRUE(sound->soundCache().empty());

  send("startRecordingAudio", {"t", "memo.m4a"});
  recorder = sound->soundCache().at("t").recorder;
  // Drops the messages of the first recording and the start of the second, so the list below holds
  // just what termination causes.
  statuses();
  sound->onAppTerminate();
  // Lets work queued by the termination run before the check.
  loop->runUntilIdle();
  EXPECT_FALSE(recorder->isRecording());
  EXPECT_EQ(statuses(), (std::vector<MediaStatus>{state("t", 4)}));
}

TEST_F(SoundRecordingTest, ARecordingThatBreaksOffEndsWithCodeThreeAndItsReason) {
  send("startRecordingAudio", {"r", "memo.wav"});
  statuses();
  backend->breakOffRecordings("Error while writing to file: No space left on device");
  loop->runUntilIdle();
  EXPECT_EQ(statuses(),
            (std::vector<MediaStatus>{error("r", 3, "Error while writing to file: No space left on device")}));
  EXPECT_FALSE(backend->session().isActive());
}

TEST_F(SoundRecordingTest, CommandsAfterAStartWaitUntilTheRecordingHasStarted) {
  backend->session().setRecordPermission(true);
  ASSERT_TRUE(host->send(Json::array({"Media", "Media", "startRecordingAudio", {"r", "memo.wav"}})));
  ASSERT_TRUE(host->send(Json::array({"Media", "Media", "pauseRecordingAudio", {"r"}})));
  ASSERT_TRUE(host->send(Json::array({"Amplitude", "Media", "getCurrentAmplitudeAudio", {"r"}})));
  EXPECT_TRUE(statuses().empty());
  loop->runUntilIdle();
  EXPECT_EQ(statuses(), (std::vector<MediaStatus>{state("r", 2), state("r", 3)}));
  EXPECT_EQ(answers(), (std::vector<TWKPageCallback>{{"Amplitude", TWKCommandStatusOK, 0.0, false}}));
  EXPECT_FALSE(sound->soundCache().at("r").recorder->isRecording());
  EXPECT_TRUE(sound->soundCache().at("r").recorder->isLive());
}

TEST_F(SoundRecordingTest, LiveRecordingsAreBounded) {
  const std::string tooMany =
      "Too many recordings at once: at most 4 can be running or paused; stop or release one first.";
  for (const char* id : {"a", "b", "c", "d"}) send("startRecordingAudio", {id, std::string(id) + ".wav"});
  send("pauseRecordingAudio", {"d"});
  statuses();
  send("startRecordingAudio", {"e", "e.wav"});
  EXPECT_EQ(statuses(), (std::vector<MediaStatus>{error("e", 1, tooMany)}));
  EXPECT_EQ(backend->recordings().size(), 4u);
  // A new start on a live id replaces its recording; a stopped one frees its place.
  send("startRecordingAudio", {"a", "a.wav"});
  EXPECT_EQ(statuses(), (std::vector<MediaStatus>{state("a", 4), state("a", 2)}));
  send("stopRecordingAudio", {"b"});
  send("startRecordingAudio", {"e", "e.wav"});
  EXPECT_EQ(statuses(), (std::vector<MediaStatus>{state("b", 4), state("e", 2)}));
}

TEST_F(SoundRecordingTest, APausedRecordingIsCompletedWhenItsRecordGoesOrTheProgramEnds) {
  struct Case {
    std::string ending;
    std::function<void()> end;
  } cases[] = {
      {"release", [&] { send("release", {"r"}); }},
      {"memory warning", [&] { sound->onMemoryWarning(); }},
      {"termination", [&] { sound->onAppTerminate(); }},
      {"disposal", [&] { sound->dispose(); }},
  };
  for (const auto& c : cases) {
    send("startRecordingAudio", {"r", "memo.m4a"});
    send("pauseRecordingAudio", {"r"});
    auto recorder = sound->soundCache().at("r").recorder;
    statuses();
    c.end();
    loop->runUntilIdle();
    EXPECT_EQ(statuses(), (std::vector<MediaStatus>{state("r", 4)})) << c.ending;
    // An ended recording cannot be resumed: it was completed, not dropped.
    EXPECT_FALSE(recorder->record()) << c.ending;
    send("release", {"r"});
  }
}

}  // namespace

// Playback of files and streams on the headless backend's virtual clock.
#include "plugins/media/sound_test_fixture.hpp"

namespace {

// Drives the sound plugin with commands as a page would send them, while files play against a
// virtual clock instead of real time. SetUp starts the plugin and then writes four.wav, 4 seconds
// long, which most checks of time build on. A test sends commands, moves the clock with
// loop->advance() and compares the queued status messages with an expected list. Reading
// statuses() also empties that queue, so a bare statuses() call drops earlier messages and the
// next check sees just the newer ones.
class SoundPlaybackTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    start();
    audioFile(temp / "App/www/four.wav", 4);
  }
  // Takes the last answer, because earlier commands may have left theirs in the queue, and the
  // callback id "Position" proves that it belongs to this query. The query also sends a position
  // status, so each call before a statuses() check adds one entry to the list expected there.
  double positionOf(const std::string& id) {
    send("getCurrentPositionAudio", {id}, "Position");
    const auto answer = answers();
    EXPECT_FALSE(answer.empty());
    EXPECT_EQ(answer.back().callbackId, "Position");
    return answer.empty() ? -2 : answer.back().message.get<double>();
  }
};

TEST_F(SoundPlaybackTest, CreatePlayPauseSeekStopRelease) {
  send("create", {"a", "four.wav"});
  EXPECT_EQ(answers(), (std::vector<TWKPageCallback>{{"Media", TWKCommandStatusOK, nullptr, false}}));
  send("startPlayingAudio", {"a", "four.wav"});
  loop->advance(1.25);
  EXPECT_EQ(positionOf("a"), 1.25);
  send("pausePlayingAudio", {"a"});
  EXPECT_EQ(positionOf("a"), -1);  // a paused file has no position
  // Seeks are given in milliseconds and positions are reported in seconds: 1500 arrives as
  // position 1.5. The paused player keeps that place, so after another 0.5 s of playing it stands
  // at 2.
  send("seekToAudio", {"a", 1500});
  send("startPlayingAudio", {"a", "four.wav"});  // resumes where it stands
  loop->advance(0.5);
  EXPECT_EQ(positionOf("a"), 2);
  send("stopPlayingAudio", {"a"});
  send("release", {"a"});
  // The whole life of the file in order: both starts report the duration before state 2 (running),
  // the resume included. The release at the end adds nothing after state 4 (stopped).
  EXPECT_EQ(statuses(), (std::vector<MediaStatus>{duration("a", 4), state("a", 2), position("a", 1.25), state("a", 3),
                                                  position("a", -1), position("a", 1.5), duration("a", 4),
                                                  state("a", 2), position("a", 2), state("a", 4)}));
  EXPECT_TRUE(sound->soundCache().empty());
  EXPECT_TRUE(log.contains("Media with id a released"));
  EXPECT_FALSE(backend->session().isActive());
}

// The option counts plays, not repeats: 1 plays the file once, as does leaving it out, and 3 plays
// it three times.
TEST_F(SoundPlaybackTest, AFileEndsWithStateStoppedAfterItsLoops) {
  struct Case {
    Json options;
    double plays;
  } cases[] = {{nullptr, 1}, {{{"numberOfLoops", 1}}, 1}, {{{"numberOfLoops", 3}}, 3}};
  for (const auto& c : cases) {
    Json arguments = {"a", "four.wav"};
    // The case with null sends no third argument at all, which covers the call without options.
    if (!c.options.is_null()) arguments.push_back(c.options);
    send("startPlayingAudio", arguments);
    statuses();
    // Stops just short of the end and then steps just past it. With three plays that is 11.99 s
    // and then 12.01 s, and the silence up to 11.99 s shows that the inner loop ends are not
    // reported.
    loop->advance(4 * c.plays - 0.01);
    EXPECT_TRUE(statuses().empty()) << c.options;
    loop->advance(0.02);
    EXPECT_EQ(statuses(), (std::vector<MediaStatus>{state("a", 4)})) << c.options;
    EXPECT_TRUE(log.contains("Finished playing audio sample 'four.wav'"));
    // The record and its player outlive the end, rewound to 0, so the next case can start the same
    // id again.
    EXPECT_EQ(sound->soundCache().at("a").player->currentTime(), 0);
  }
  // Zero loops means playing on without end: 400 s would be a hundred plays of this file.
  send("startPlayingAudio", {"a", "four.wav", {{"numberOfLoops", 0}}});
  loop->advance(400);
  EXPECT_TRUE(sound->soundCache().at("a").player->isPlaying());
}

// Unlike a start after a pause, a start during playback goes back to 0. Going on from 3 s would
// reach the end of the file at 4 s, while the restart stands at 1.5. The second start sends its
// own duration and running pair, with no stopped state between them.
TEST_F(SoundPlaybackTest, AStartWhilePlayingRestartsAtZero) {
  send("startPlayingAudio", {"a", "four.wav"});
  loop->advance(3);
  send("startPlayingAudio", {"a", "four.wav"});
  loop->advance(1.5);
  EXPECT_EQ(statuses(), (std::vector<MediaStatus>{duration("a", 4), state("a", 2), duration("a", 4), state("a", 2)}));
  EXPECT_EQ(positionOf("a"), 1.5);
}

// 2.3456 s is 2345.6 ms, which rounds up to 2346 ms and is reported as 2.346. Cutting off the
// digits would give 2.345.
TEST_F(SoundPlaybackTest, DurationIsRoundedToTheMillisecond) {
  audioFile(temp / "App/www/odd.wav", 2.3456);
  send("startPlayingAudio", {"a", "odd.wav"});
  EXPECT_EQ(statuses()[0], duration("a", 2.346));
}

TEST_F(SoundPlaybackTest, SeeksBeyondTheEndStopAndNegativeSeeksStartOver) {
  send("startPlayingAudio", {"a", "four.wav"});
  loop->advance(1);
  statuses();
  // 4000 ms is exactly the length of the file and already counts as beyond the end. The seek then
  // sends state 4 alone, without a position.
  send("seekToAudio", {"a", 4000});
  EXPECT_EQ(statuses(), (std::vector<MediaStatus>{state("a", 4)}));
  EXPECT_FALSE(sound->soundCache().at("a").player->isPlaying());
  send("startPlayingAudio", {"a", "four.wav"});
  loop->advance(1);
  send("seekToAudio", {"a", -500});
  // The status repeats the requested place, -0.5, while the player itself stands at 0, as the
  // query below shows.
  EXPECT_EQ(statuses().back(), position("a", -0.5));
  EXPECT_EQ(positionOf("a"), 0);
}

// Both values are set before the first start, so they have to be kept in the record until there is
// playback to apply them to.
TEST_F(SoundPlaybackTest, RateAndVolumeAreKeptAndAppliedAtStart) {
  send("create", {"a", "four.wav"});
  send("setRate", {"a", 2.0});
  send("setVolume", {"a", 0.25});
  send("startPlayingAudio", {"a", "four.wav"});
  loop->advance(1);
  EXPECT_EQ(positionOf("a"), 2);
  // At rate 2 the 4 s file lasts 2 s on the clock, so 1 s plus 1.01 s runs just past its end.
  loop->advance(1.01);
  EXPECT_EQ(statuses().back(), state("a", 4));
  EXPECT_EQ(sound->soundCache().at("a").volume, 0.25);
  // Ids without a record are left alone.
  send("setRate", {"nobody", 2.0});
  send("pausePlayingAudio", {"nobody"});
  send("stopPlayingAudio", {"nobody"});
  send("seekToAudio", {"nobody", 10});
  EXPECT_TRUE(statuses().empty());
  // A setter or control for an unknown id must not create a record as a side effect.
  EXPECT_EQ(sound->soundCache().count("nobody"), 0u);
}

// Three different causes give the page the same error, code 4 with an empty message. What went
// wrong can be told from the log, so the log lines are part of the check.
TEST_F(SoundPlaybackTest, FilesThatCannotBePlayedReportCodeFour) {
  twk::testing::writeFile(temp / "App/www/text.wav", "not audio");
  send("startPlayingAudio", {"text", "text.wav"});
  EXPECT_EQ(statuses(), (std::vector<MediaStatus>{error("text", 4, "")}));
  EXPECT_TRUE(log.contains("Failed to initialize AVAudioPlayer: The file holds no audio.\n"));

  audioFile(temp / "App/www/stuck.wav", 1);
  backend->failPreparing(std::filesystem::path(temp / "App/www/stuck.wav").lexically_normal());
  send("startPlayingAudio", {"stuck", "stuck.wav"});
  EXPECT_EQ(statuses(), (std::vector<MediaStatus>{error("stuck", 4, "")}));

  // Here the file itself is good and the audio session refuses to become active. The failure
  // applies to the next activation.
  backend->session().failNextActivation("The device is busy.");
  send("startPlayingAudio", {"a", "four.wav"});
  EXPECT_EQ(statuses(), (std::vector<MediaStatus>{error("a", 4, "")}));
  EXPECT_TRUE(log.contains("Unable to play audio: The device is busy."));
}

TEST_F(SoundPlaybackTest, PlaybackThatBreaksOffEndsWithCodeThree) {
  const std::string path = audioFile(temp / "App/www/truncated.wav", 3);
  backend->failPlayingAfter(std::filesystem::path(path).lexically_normal(), 1);
  send("startPlayingAudio", {"t", "truncated.wav"});
  // 1.5 s lies after the break at 1 s and before the regular end at 3 s, so the error cannot come
  // from the file running out. It takes the place of state 4, and the session is released all the
  // same.
  loop->advance(1.5);
  EXPECT_EQ(statuses(), (std::vector<MediaStatus>{duration("t", 3), state("t", 2), error("t", 3, "")}));
  EXPECT_FALSE(backend->session().isActive());
}

TEST_F(SoundPlaybackTest, ReleaseDuringPlaybackStopsTheFileAndSendsNothing) {
  send("startPlayingAudio", {"a", "four.wav"});
  // Release erases the record, so the player is fetched first to be examined afterwards.
  auto player = sound->soundCache().at("a").player;
  statuses();
  send("release", {"a"});
  // Runs well past the 4 s of the file, so that an end report left over from the released player
  // would show up.
  loop->advance(10);
  EXPECT_FALSE(player->isPlaying());
  EXPECT_TRUE(statuses().empty());
}

TEST_F(SoundPlaybackTest, AStartReturnsBeforeTheFileIsReadAndLaterCommandsWaitForIt) {
  // One batch of the page: the start, then a pause and a position query for the same id,
  // and a command for another id that does not wait.
  ASSERT_TRUE(host->send(Json::array({"Media", "Media", "startPlayingAudio", {"a", "four.wav"}})));
  EXPECT_EQ(backend->opens(), 1);
  EXPECT_EQ(sound->soundCache().at("a").player, nullptr);
  EXPECT_TRUE(statuses().empty());
  ASSERT_TRUE(host->send(Json::array({"Media", "Media", "pausePlayingAudio", {"a"}})));
  ASSERT_TRUE(host->send(Json::array({"Position", "Media", "getCurrentPositionAudio", {"a"}})));
  ASSERT_TRUE(host->send(Json::array({"Media", "Media", "create", {"b", "four.wav"}})));
  EXPECT_TRUE(sound->soundCache().count("b"));
  loop->runUntilIdle();
  EXPECT_EQ(statuses(), (std::vector<MediaStatus>{duration("a", 4), state("a", 2), state("a", 3), position("a", -1)}));
  EXPECT_EQ(answers(), (std::vector<TWKPageCallback>{{"Media", TWKCommandStatusOK, nullptr, false},
                                                     {"Position", TWKCommandStatusOK, -1.0, false}}));
  EXPECT_FALSE(sound->soundCache().at("a").player->isPlaying());

  // A reset while a file opens forgets the open and what waited for it.
  ASSERT_TRUE(host->send(Json::array({"Media", "Media", "startPlayingAudio", {"c", "four.wav"}})));
  ASSERT_TRUE(host->send(Json::array({"Media", "Media", "pausePlayingAudio", {"c"}})));
  sound->onReset();
  loop->runUntilIdle();
  EXPECT_TRUE(statuses().empty());
  EXPECT_TRUE(sound->soundCache().empty());
}

TEST_F(SoundPlaybackTest, LivePlayersAreBoundedAndIdleOnesDoNotCount) {
  const std::string tooMany =
      "Too many players at once: at most 16 media can be playing or paused; stop or release one first.";
  for (int i = 0; i < 16; ++i) {
    send("startPlayingAudio", {"p" + std::to_string(i), "four.wav"});
    if (i % 2 == 1) send("pausePlayingAudio", {"p" + std::to_string(i)});
  }
  send("create", {"idle", "four.wav"});
  statuses();
  send("startPlayingAudio", {"one-more", "four.wav"});
  EXPECT_EQ(statuses(), (std::vector<MediaStatus>{error("one-more", 4, tooMany)}));
  // Refused before its file was read.
  EXPECT_EQ(sound->soundCache().at("one-more").player, nullptr);
  EXPECT_EQ(backend->opens(), 16);
  // A player that is live already may start again.
  send("startPlayingAudio", {"p1", "four.wav"});
  EXPECT_EQ(statuses(), (std::vector<MediaStatus>{duration("p1", 4), state("p1", 2)}));

  // Stopped, released or played to the end, a player holds nothing.
  for (const auto& [end, id] :
       std::vector<std::pair<std::string, std::string>>{{"stopPlayingAudio", "p0"}, {"release", "p3"}, {"", "p2"}}) {
    if (end.empty()) {
      loop->advance(4.01);  // every playing one ends; the paused ones stay live
    } else {
      send(end, {id});
    }
    statuses();
    send("startPlayingAudio", {"one-more", "four.wav"});
    EXPECT_EQ(statuses(), (std::vector<MediaStatus>{duration("one-more", 4), state("one-more", 2)})) << id;
    send("stopPlayingAudio", {"one-more"});
  }
}

TEST_F(SoundPlaybackTest, AFloodOfStartsOpensNoMoreFilesThanMayPlay) {
  for (int i = 0; i < 40; ++i) {
    ASSERT_TRUE(
        host->send(Json::array({"Media", "Media", "startPlayingAudio", {"f" + std::to_string(i), "four.wav"}})));
  }
  EXPECT_EQ(backend->opens(), 16);
  loop->runUntilIdle();
  size_t running = 0, refused = 0;
  for (const auto& status : statuses()) {
    running += status == state(status.id, 2);
    refused += status.type == 9 && status.value["code"] == 4;
  }
  EXPECT_EQ(running, 16u);
  EXPECT_EQ(refused, 24u);
}

// Adds access to the stream made last. A remote source must have been created before stream() is
// called, since there is no element to return otherwise.
class SoundStreamTest : public SoundPlaybackTest {
 protected:
  twk::HeadlessStreamPlayer& stream() { return *backend->streams().back(); }
};

TEST_F(SoundStreamTest, AStreamIsReadyOnlyAfterItsStartWasRead) {
  send("create", {"s", "http://127.0.0.1:1/radio"});
  // Creating a record with a remote source makes the stream at once, before any start, and makes
  // its id the current one.
  ASSERT_EQ(backend->streams().size(), 1u);
  EXPECT_EQ(sound->currMediaId(), "s");
  send("stopPlayingAudio", {"s"});
  send("seekToAudio", {"s", 1000});
  EXPECT_EQ(
      statuses(),
      (std::vector<MediaStatus>{
          error("s", 0, "Cannot service stop request until the avPlayer is in 'AVPlayerStatusReadyToPlay' state."),
          error("s", 1,
                "AVPlayerItem cannot service a seek request with a completion handler until its status "
                "is AVPlayerItemStatusReadyToPlay.")}));

  // Ready, but with no known duration and not seekable, like a live broadcast. The missing
  // duration reaches the page as -1.
  stream().becomeReady(std::nullopt, false);
  send("startPlayingAudio", {"s", "http://127.0.0.1:1/radio"});
  EXPECT_TRUE(log.contains("Duration is infifnite, setting it to -1"));
  EXPECT_TRUE(log.contains("Playing stream with AVPlayer & default rate"));
  EXPECT_EQ(stream().rate(), 1);
  // A live stream cannot seek even when ready.
  send("seekToAudio", {"s", 1000});
  stream().setCurrentTime(7.25);
  EXPECT_EQ(positionOf("s"), 7.25);
  send("stopPlayingAudio", {"s"});
  EXPECT_EQ(stream().rate(), 0);
  EXPECT_EQ(statuses(), (std::vector<MediaStatus>{
                            duration("s", -1), state("s", 2),
                            error("s", 1,
                                  "AVPlayerItem cannot service a seek request with a completion handler until "
                                  "its status is AVPlayerItemStatusReadyToPlay."),
                            position("s", 7.25), state("s", 4)}));
}

TEST_F(SoundStreamTest, AStreamWithoutRangesStopsWithoutSeekingAndPlaysOn) {
  send("create", {"s", "http://127.0.0.1:1/whole.wav"});
  stream().becomeReady(30, false);
  send("startPlayingAudio", {"s", "http://127.0.0.1:1/whole.wav"});
  send("stopPlayingAudio", {"s"});
  EXPECT_EQ(stream().rate(), 0);
  send("seekToAudio", {"s", 1000});
  send("startPlayingAudio", {"s", "http://127.0.0.1:1/whole.wav"});
  EXPECT_EQ(stream().seeks(), 0);
  EXPECT_FALSE(stream().hasError());
  EXPECT_EQ(stream().rate(), 1);
  EXPECT_EQ(statuses(), (std::vector<MediaStatus>{
                            duration("s", 30), state("s", 2), state("s", 4),
                            error("s", 1,
                                  "AVPlayerItem cannot service a seek request with a completion handler until "
                                  "its status is AVPlayerItemStatusReadyToPlay."),
                            duration("s", 30), state("s", 2)}));
}

// The end of a stream is reported under the id created last, not under the id that started it.
// Creating "other" after the start of "s" therefore moves the report to "other", although that is
// a file.
TEST_F(SoundStreamTest, TheEndOfAStreamIsReportedForTheLatestMedia) {
  send("create", {"s", "https://example.org/a.mp3"});
  stream().becomeReady(12.5);
  send("setRate", {"s", 1.5});
  send("startPlayingAudio", {"s", "https://example.org/a.mp3"});
  EXPECT_TRUE(log.contains("Playing stream with AVPlayer & custom rate"));
  EXPECT_EQ(stream().rate(), 1.5f);
  send("create", {"other", "four.wav"});
  statuses();
  stream().reachEnd();
  loop->runUntilIdle();
  EXPECT_EQ(statuses(), (std::vector<MediaStatus>{state("other", 4)}));
}

// The same stream gives two codes: 3 when it breaks down, and 4 when a start is tried on it
// afterwards.
TEST_F(SoundStreamTest, AFailingStreamReportsItsEndAsUnsuccessful) {
  send("create", {"s", "http://127.0.0.1:1/missing"});
  stream().fail();
  loop->runUntilIdle();
  EXPECT_EQ(statuses(), (std::vector<MediaStatus>{error("s", 3, "")}));
  send("startPlayingAudio", {"s", "http://127.0.0.1:1/missing"});
  EXPECT_EQ(statuses(), (std::vector<MediaStatus>{error("s", 4, "")}));
  stream().stall();
  EXPECT_TRUE(log.contains("Stalled playback"));
}

// The record stores whatever was asked for, here 1.5, while the stream stays at its volume of 1
// until a value within the range arrives.
TEST_F(SoundStreamTest, VolumeOutOfRangeIsKeptButNotAppliedToTheStream) {
  send("create", {"s", "https://example.org/a.mp3"});
  send("setVolume", {"s", 1.5});
  EXPECT_TRUE(log.contains("The value must be within the range of 0.0 to 1.0"));
  EXPECT_EQ(stream().volume(), 1);
  EXPECT_EQ(sound->soundCache().at("s").volume, 1.5);
  send("setVolume", {"s", 0.5});
  EXPECT_EQ(stream().volume(), 0.5);
}

TEST_F(SoundStreamTest, StoppingAFileWhileAReadyStreamExistsStopsBoth) {
  send("create", {"s", "https://example.org/a.mp3"});
  stream().becomeReady(30);
  send("startPlayingAudio", {"a", "four.wav"});
  statuses();
  send("stopPlayingAudio", {"a"});
  // One stop command yields two stopped states, one for the file and one for the stream. Both
  // carry the id of the command, so "s" does not appear.
  EXPECT_EQ(statuses(), (std::vector<MediaStatus>{state("a", 4), state("a", 4)}));
}

// There is one stream player for all records, and releasing an unrelated file takes it away. The
// record "s" is still there, but starting it now ends in code 4.
TEST_F(SoundStreamTest, ReleaseOfAnyMediaDropsTheStream) {
  send("create", {"s", "https://example.org/a.mp3"});
  stream().becomeReady(30);
  send("create", {"a", "four.wav"});
  send("release", {"a"});
  EXPECT_EQ(sound->avPlayer(), nullptr);
  statuses();
  send("startPlayingAudio", {"s", "https://example.org/a.mp3"});
  EXPECT_EQ(statuses(), (std::vector<MediaStatus>{error("s", 4, "")}));
}

// Neither source leads to a file, yet both create commands are answered and no error is sent. The
// error for an unresolved source comes with a later start.
TEST_F(SoundStreamTest, TwkfileAndUnresolvedSourcesMakeNoStream) {
  send("create", {"f", "twkfile://localhost/persistent/none.wav"});
  send("create", {"u", "nowhere.wav"});
  EXPECT_TRUE(backend->streams().empty());
  EXPECT_EQ(answers().size(), 2u);
  EXPECT_TRUE(statuses().empty());
}

}  // namespace

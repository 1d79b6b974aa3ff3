// The registry, the resolution of source texts and the status channel.
#include "plugins/media/media_status.hpp"
#include "plugins/media/sound_test_fixture.hpp"

namespace {

TEST(MediaStatusStatement, NumbersAsThePlatformPrintsThemAndErrorsAsCompactJson) {
  const std::string callee = "tanwick.require('tanwick-plugin-media.Media').onStatus(";
  struct Case {
    int type;
    Json value;
    std::string arguments;
  } cases[] = {
      {2, 12.5, "\"a\",2,12.5);"},
      {1, 2, "\"a\",1,2);"},
      {2, 2.0, "\"a\",2,2);"},
      {3, 0.5, "\"a\",3,0.5);"},
      {2, -1.0, "\"a\",2,-1);"},
      {2, 2.346, "\"a\",2,2.346);"},
      {9, createAbortError(""), "\"a\",9,{\"code\":1,\"message\":\"\"});"},
  };
  for (const auto& c : cases) EXPECT_EQ(twk::mediaStatusStatement(c.type, "a", c.value), callee + c.arguments);
}

// The same start is sent twice, before and after the page opens the channel. The first gives two
// scripts, duration and then state. The second must leave the script count at 2 and deliver the
// same pair through the callback.
TEST_F(SoundTest, WithoutTheChannelStatusIsAStatementAndWithItAKeptCallback) {
  audioFile(temp / "App/www/beep.wav", 12.5);
  start(Json::object(), false);
  send("startPlayingAudio", {"a", "beep.wav"});
  const auto scripts = host->engine()->evaluatedScripts();
  ASSERT_EQ(scripts.size(), 2u);
  EXPECT_EQ(scripts[0], "tanwick.require('tanwick-plugin-media.Media').onStatus(\"a\",2,12.5);");
  EXPECT_EQ(scripts[1], "tanwick.require('tanwick-plugin-media.Media').onStatus(\"a\",1,2);");

  send("messageChannel", Json::array(), "Channel");
  send("startPlayingAudio", {"a", "beep.wav"});
  EXPECT_EQ(host->engine()->evaluatedScripts().size(), 2u);
  EXPECT_EQ(statuses(), (std::vector<MediaStatus>{duration("a", 12.5), state("a", 2)}));
  // Statuses sent over the channel are kept apart from ordinary command answers.
  EXPECT_TRUE(answers().empty());
}

TEST_F(SoundTest, SourcesResolveForPlayingInTheirOrder) {
  start();
  const std::string inWeb = audioFile(temp / "App/www/sounds/a.wav", 1);
  const std::string inDocuments = audioFile(directories.documents + "/a.mp3", 1);
  const std::string inTemporary = audioFile(directories.temporary + "/t.ogg", 1);
  const std::string absolute = audioFile(temp / "elsewhere/x.wav", 1);
  const std::string inPersistent = audioFile(directories.documents + "/music/p.wav", 1);
  struct Case {
    std::string source;
    std::optional<std::string> url;
    std::string logLine;
  } cases[] = {
      {"https://example.org/a.mp3", "https://example.org/a.mp3",
       "Will use resource 'https://example.org/a.mp3' from the Internet."},
      {"documents://a.mp3", "file://" + inDocuments,
       "Will use resource 'documents://a.mp3' from the documents folder with path = " + inDocuments},
      {"documents://missing.mp3", std::nullopt, "Unknown resource 'documents://missing.mp3'"},
      {"twkfile://localhost/persistent/music/p.wav", "file://" + inPersistent, ""},
      {"sounds/a.wav", "file://" + inWeb, "Found resource '" + inWeb + "' in the web folder."},
      {"t.ogg", "file://" + inTemporary, "Will attempt to use file resource from LocalFileSystem.TEMPORARY directory"},
      {inPersistent, "file://" + inPersistent, "Will attempt to use file resource '" + inPersistent + "'"},
      // A path outside the application's places is tried, and found as nothing.
      {absolute, std::nullopt, "Unknown resource '" + absolute + "'"},
      {"nowhere.wav", std::nullopt, "Unknown resource 'nowhere.wav'"},
  };
  for (const auto& c : cases) {
    log.clear();
    const auto url = sound->urlForPlaying(c.source);
    EXPECT_EQ(url ? std::optional<std::string>(url->absoluteString()) : std::nullopt, c.url) << c.source;
    if (!c.logLine.empty()) {
      EXPECT_TRUE(log.contains(c.logLine)) << c.source;
    }
  }
}

// None of these files exists: a recording needs a permitted extension, not a file. The extension
// is accepted in either case, so memo.WAV passes, but a trailing slash spoils it. Plain names go
// to the temporary folder, while full paths into the temporary or documents folder are kept.
TEST_F(SoundTest, SourcesResolveForRecordingByExtensionAndFolder) {
  start();
  const std::string tmp = directories.temporary;
  struct Case {
    std::string source;
    std::optional<std::string> path;
  } cases[] = {
      {"memo.m4a", tmp + "/memo.m4a"},
      {"memo.WAV", tmp + "/memo.WAV"},
      {"memo.mp3", std::nullopt},
      {"memo", std::nullopt},
      {"memo.wav/", std::nullopt},
      {tmp + "/already.wav", tmp + "/already.wav"},
      {directories.documents + "/doc.wav", directories.documents + "/doc.wav"},
      {"documents://d.m4a", directories.documents + "/d.m4a"},
      {"twkfile://localhost/temporary/f.wav", tmp + "/f.wav"},
  };
  for (const auto& c : cases) {
    log.clear();
    const auto url = sound->urlForRecording(c.source);
    EXPECT_EQ(url ? std::optional<std::string>(url->path()) : std::nullopt, c.path) << c.source;
    if (!c.path) {
      EXPECT_TRUE(log.contains("Resource for recording must have wav or m4a extension")) << c.source;
    }
  }
}

TEST_F(SoundTest, ARecordKeepsItsFirstSourceAndResolvesOnce) {
  start();
  audioFile(temp / "App/www/one.wav", 1);
  audioFile(temp / "App/www/two.wav", 2);
  send("create", {"a", "one.wav"});
  send("startPlayingAudio", {"a", "two.wav"});
  EXPECT_EQ(sound->soundCache().at("a").resourcePath, "one.wav");
  // A duration of 1 proves that one.wav was played, since two.wav lasts 2 s. The source in the
  // second command has no effect on an existing record.
  EXPECT_EQ(statuses(), (std::vector<MediaStatus>{duration("a", 1), state("a", 2)}));
  // The start command adds no answer of its own; it reports through statuses.
  EXPECT_EQ(answers(), (std::vector<TWKPageCallback>{{"Media", TWKCommandStatusOK, nullptr, false}}));
}

TEST_F(SoundTest, InvalidAndUnresolvableSourcesReportAbortErrors) {
  start();
  send("create", {"a", ""});
  EXPECT_EQ(statuses(), (std::vector<MediaStatus>{error("a", 1, "invalid media src argument"),
                                                  error("a", 1, "Failed to initialize Media file with path ")}));
  send("create", {"b", 42});
  EXPECT_EQ(statuses().size(), 2u);
  EXPECT_TRUE(answers().empty());
  EXPECT_TRUE(sound->soundCache().empty());

  // The record stays without a resource; a later call tries again and succeeds.
  send("startPlayingAudio", {"c", "later.wav"});
  EXPECT_EQ(statuses(), (std::vector<MediaStatus>{error("c", 1, "Cannot use audio file from resource 'later.wav'")}));
  ASSERT_EQ(sound->soundCache().count("c"), 1u);
  EXPECT_FALSE(sound->soundCache().at("c").resourceURL);
  // Without a source it stays so: nothing (not the temporary folder itself) is resolved.
  for (const Json& arguments : {Json::array({"c"}), Json::array({"c", nullptr}), Json::array({"c", ""})}) {
    send("startPlayingAudio", arguments);
    const std::string shown = arguments.size() == 2 && arguments[1].is_string() ? "" : "(null)";
    EXPECT_EQ(statuses(),
              (std::vector<MediaStatus>{error("c", 1, "Cannot use audio file from resource '" + shown + "'")}))
        << arguments;
    EXPECT_FALSE(sound->soundCache().at("c").resourceURL) << arguments;
  }
  audioFile(temp / "App/www/later.wav", 3);
  send("startPlayingAudio", {"c", "later.wav"});
  EXPECT_EQ(statuses(), (std::vector<MediaStatus>{duration("c", 3), state("c", 2)}));
}

// Of the three records, the paused one goes and the playing one stays. The one created but not
// started stays too, so being idle is not enough to be dropped.
TEST_F(SoundTest, MemoryWarningDropsIdlePlayersAndKeepsBusyOnes) {
  start();
  audioFile(temp / "App/www/a.wav", 5);
  send("startPlayingAudio", {"paused", "a.wav"});
  send("pausePlayingAudio", {"paused"});
  send("startPlayingAudio", {"playing", "a.wav"});
  send("create", {"fresh", "a.wav"});
  sound->onMemoryWarning();
  EXPECT_EQ(sound->soundCache().count("paused"), 0u);
  EXPECT_EQ(sound->soundCache().count("playing"), 1u);
  EXPECT_EQ(sound->soundCache().count("fresh"), 1u);
  // The session is no longer held after the warning, even with a file still playing.
  EXPECT_FALSE(sound->holdsAudioSession());
}

TEST_F(SoundTest, ResetStopsEverythingAndEmptiesTheRegistry) {
  start();
  audioFile(temp / "App/www/a.wav", 5);
  send("startPlayingAudio", {"a", "a.wav"});
  send("startRecordingAudio", {"r", "memo.wav"});
  // The reset empties the registry, so both objects are fetched beforehand.
  auto player = sound->soundCache().at("a").player;
  auto recorder = sound->soundCache().at("r").recorder;
  // Moves the player away from 0, otherwise the check for a rewound position would prove nothing.
  loop->advance(1);
  sound->onReset();
  EXPECT_FALSE(player->isPlaying());
  EXPECT_EQ(player->currentTime(), 0);
  EXPECT_FALSE(recorder->isRecording());
  EXPECT_TRUE(sound->soundCache().empty());
}

TEST_F(SoundTest, KeepActivePreferenceActivatesAtStartAndNeverReleases) {
  start({{"keepavaudiosessionalwaysactive", true}});
  // Active right after the start, before a sound has been requested.
  EXPECT_TRUE(backend->session().isActive());
  audioFile(temp / "App/www/a.wav", 1);
  send("startPlayingAudio", {"a", "a.wav"});
  // The 1 s file ends here and is released below, two moments at which the session would otherwise
  // be given up.
  loop->advance(2);
  send("release", {"a"});
  EXPECT_TRUE(backend->session().isActive());
}

TEST_F(SoundTest, SessionIsReleasedWhenTheLastPlayerEnds) {
  start();
  audioFile(temp / "App/www/a.wav", 1);
  audioFile(temp / "App/www/b.wav", 3);
  send("startPlayingAudio", {"a", "a.wav"});
  send("startPlayingAudio", {"b", "b.wav"});
  // After 2 s the 1 s file has ended and the 3 s file still plays, so the session must stay. After
  // 4 s both are done and it is released.
  loop->advance(2);
  EXPECT_TRUE(backend->session().isActive());
  loop->advance(2);
  EXPECT_FALSE(backend->session().isActive());
}

// Levels below -60 dB count as silence and levels from 0 dB up are capped at 1.
TEST(MediaAmplitude, DecibelsMapToTheAmplitudeThePageReads) {
  EXPECT_EQ(TWKSound::amplitudeForPower(-70), 0);
  EXPECT_EQ(TWKSound::amplitudeForPower(-60.5f), 0);
  EXPECT_EQ(TWKSound::amplitudeForPower(0), 1);
  EXPECT_EQ(TWKSound::amplitudeForPower(3), 1);
  EXPECT_NEAR(TWKSound::amplitudeForPower(-20), 0.3148, 1e-4);
  // At -60 dB the result is already close to 0, so there is no audible jump where silence begins.
  EXPECT_NEAR(TWKSound::amplitudeForPower(-60), 0.0, 1e-3);
}

}  // namespace

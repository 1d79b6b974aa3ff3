// Confinement of media sources: every form a page can name a path in reaches only the
// application's data container (and, for playing, its bundle); what lies outside
// answers exactly as a missing file does.
#include "plugins/media/media_places.hpp"
#include "plugins/media/media_status.hpp"
#include "plugins/media/sound_test_fixture.hpp"

namespace {

namespace fs = std::filesystem;

class MediaPlacesTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    start();
    outside = temp / "outside";
    // Audio and non-audio files of the user, which a page must neither read nor overwrite.
    audioFile(outside + "/secret.wav", 2);
    twk::testing::writeFile(outside + "/notes.wav", "not audio");
    fs::create_symlink(outside + "/secret.wav", directories.documents + "/link.wav");
    fs::create_symlink(outside, directories.documents + "/out");
    fs::create_symlink("../../outside/secret.wav", directories.temporary + "/relative-link.wav");
    bundled = audioFile(directories.bundle + "/www/sounds/d1.wav", 1);
  }

  // The sources that escaped, in each form a page can write a path in.
  std::vector<std::string> hostileSources(const std::string& name) const {
    return {
        "../../outside/" + name,
        "documents://../../outside/" + name,
        "documents://../" + name,
        outside + "/" + name,
        directories.temporary + "/../../outside/" + name,
        "/elsewhere" + directories.documents + "/" + name,
        "documents://link.wav",
        "documents://out/" + name,
        "relative-link.wav",
        "twkfile://localhost/root" + outside + "/" + name,
        "twkfile://localhost/assets-library" + outside + "/" + name,
        "twkfile://localhost/persistent/out/" + name,
        "twkfile://localhost/persistent/link.wav",
    };
  }

  std::string outside;
  std::string bundled;
};

TEST_F(MediaPlacesTest, NoSourceRecordsOutsideTheContainer) {
  for (const auto& source : hostileSources("new.wav")) {
    EXPECT_FALSE(sound->urlForRecording(source)) << source;
    send("startRecordingAudio", {"r", source});
    EXPECT_EQ(statuses(),
              (std::vector<MediaStatus>{error("r", 1, "Cannot use audio file from resource '" + source + "'"),
                                        error("r", 1, "Could not record audio at '" + source + "'")}))
        << source;
    send("release", {"r"});
  }
  EXPECT_TRUE(backend->recordings().empty());
  EXPECT_FALSE(fs::exists(outside + "/new.wav"));
  EXPECT_EQ(twk::testing::readFile(outside + "/secret.wav"), "RIFF");
}

TEST_F(MediaPlacesTest, TheBundleIsNeverRecordedInto) {
  send("create", {"x", "sounds/d1.wav"});
  send("startRecordingAudio", {"x", "memo.wav"});
  EXPECT_EQ(statuses(), (std::vector<MediaStatus>{error(
                            "x", 1,
                            "Failed to initialize AVAudioRecorder: Only a file of the application's data container "
                            "can be recorded into.\n")}));
  EXPECT_TRUE(backend->recordings().empty());
  EXPECT_EQ(twk::testing::readFile(bundled), "RIFF");
  EXPECT_FALSE(sound->urlForRecording(directories.bundle + "/www/sounds/new.wav"));
}

TEST_F(MediaPlacesTest, WhatLiesOutsideIsPlayedAsAMissingFileIs) {
  std::vector<std::string> sources = hostileSources("secret.wav");
  for (const auto& more : hostileSources("notes.wav")) sources.push_back(more);
  for (const auto& source : sources) {
    log.clear();
    EXPECT_FALSE(sound->urlForPlaying(source)) << source;
    EXPECT_TRUE(log.contains("Unknown resource '" + source + "'")) << source;
    send("startPlayingAudio", {"p", source});
    EXPECT_EQ(statuses(),
              (std::vector<MediaStatus>{error("p", 1, "Cannot use audio file from resource '" + source + "'")}))
        << source;
    send("release", {"p"});
  }
}

TEST_F(MediaPlacesTest, TheContainerAndTheBundleStayReachableThroughLinksThatStayInside) {
  const std::string inDocuments = audioFile(directories.documents + "/music/own.wav", 1);
  fs::create_symlink("music/own.wav", directories.documents + "/inside-link.wav");
  struct Case {
    std::string source;
    TWKMediaUse use;
    std::optional<std::string> path;
  } cases[] = {
      {"documents://inside-link.wav", TWKMediaUse::Playing, inDocuments},
      {"documents://music/../music/own.wav", TWKMediaUse::Playing, inDocuments},
      {inDocuments, TWKMediaUse::Playing, inDocuments},
      {bundled, TWKMediaUse::Playing, bundled},
      {directories.documents + "/inside-link.wav", TWKMediaUse::Recording, inDocuments},
      {directories.temporary + "/fresh.m4a", TWKMediaUse::Recording, directories.temporary + "/fresh.m4a"},
      {directories.documents + "/music", TWKMediaUse::Playing, std::nullopt},
      {directories.temporary, TWKMediaUse::Recording, std::nullopt},
      {directories.documents + "/none/fresh.wav", TWKMediaUse::Recording, std::nullopt},
      {bundled, TWKMediaUse::Recording, std::nullopt},
  };
  for (const auto& c : cases) {
    const std::string path = c.source.rfind("documents://", 0) == 0 ? sound->documentsPath(c.source) : c.source;
    EXPECT_EQ(twk::mediaPlace(path, directories, c.use), c.path) << c.source;
  }
}

}  // namespace

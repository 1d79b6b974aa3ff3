// The GStreamer backend on real pipelines: fixtures made at test time, the output and
// input chosen by environment (a fake output that does not wait for the clock, so files
// play as fast as the machine goes; a live test tone, so recordings last as long as the
// test lets them, a second each).
#include "platform/gstreamer/gst_media_backend.hpp"
#include "platform/foundation/file_manager_full_disk_testing.hpp"
#include "platform/foundation/scoped_environment_testing.hpp"
#include "platform/gstreamer/gst_test_support.hpp"
#include "platform/headless/headless_run_loop.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>

using twk::testing::ScopedEnvironment;

namespace {

using twk::testing::discover;
using twk::testing::makeToneFile;
using twk::testing::readAll;

class GstMediaBackendTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The process id keeps two runs at the same time out of each other's folder.
    folder_ = new std::string(std::filesystem::temp_directory_path() / ("twk-gst-" + std::to_string(getpid())));
    std::filesystem::create_directories(*folder_);
    // Suite set-up runs before the first SetUp, so the tone files cannot rely on install to
    // initialise GStreamer.
    gst_init(nullptr, nullptr);
    for (const char* name : {"tone.wav", "tone.mp3", "tone.ogg", "tone.m4a"}) {
      ASSERT_TRUE(makeToneFile(*folder_ + "/" + name)) << name;
    }
  }
  static void TearDownTestSuite() {
    std::filesystem::remove_all(*folder_);
    delete folder_;
  }
  void SetUp() override {
    loop = twk::HeadlessRunLoop::install();
    backend = twk::GstMediaBackend::install();
  }
  static std::string path(const std::string& name) { return *folder_ + "/" + name; }

  static inline std::string* folder_ = nullptr;
  // Members are constructed before SetUp runs, so both variables are in place before the backend
  // makes any element.
  ScopedEnvironment sink{"TANWICK_AUDIO_SINK", "fakesink sync=false"};
  // A live input: recordings last as long as the test lets them.
  ScopedEnvironment source{"TANWICK_AUDIO_SOURCE", "audiotestsrc is-live=true wave=sine volume=0.5"};
  std::shared_ptr<twk::HeadlessRunLoop> loop;
  std::shared_ptr<twk::GstMediaBackend> backend;

  // The player of `file` once the backend has read it (null, with `error`, when it refused).
  std::shared_ptr<twk::AudioPlayer> openPlayer(const std::string& file, std::string& error) {
    bool answered = false;
    std::shared_ptr<twk::AudioPlayer> opened;
    backend->openAudioPlayer(file, [&](std::shared_ptr<twk::AudioPlayer> player, const std::string& reason) {
      answered = true;
      opened = std::move(player);
      error = reason;
    });
    EXPECT_FALSE(answered) << "the file is read away from the caller";
    EXPECT_TRUE(loop->runUntil([&] { return answered; }, 15)) << file;
    return opened;
  }

  // Whether the recorder's input started delivering; the start itself returns at once.
  bool startRecorder(twk::AudioRecorder& recorder) {
    std::optional<bool> answer;
    recorder.start([&](bool started) { answer = started; });
    EXPECT_FALSE(answer.has_value()) << "the answer comes on the main loop";
    EXPECT_TRUE(loop->runUntil([&] { return answer.has_value(); }, 10));
    return answer.value_or(false);
  }

  // Lets a live recording run for about `seconds` of real time; returns how long it did.
  double recordFor(double seconds) {
    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [&] {
      return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    // Running the loop, rather than sleeping, lets main-thread work go on while recording. The
    // measured time is returned because the loop may stop a little later than asked.
    loop->runUntil([&] { return elapsed() >= seconds; }, seconds);
    return elapsed();
  }
};

TEST_F(GstMediaBackendTest, FilesOpenWithTheDurationTheDiscovererReads) {
  for (const char* name : {"tone.wav", "tone.mp3", "tone.ogg", "tone.m4a"}) {
    const auto discovered = discover(path(name));
    ASSERT_TRUE(discovered) << name;
    std::string error;
    auto player = openPlayer(path(name), error);
    ASSERT_NE(player, nullptr) << name << ": " << error;
    EXPECT_NEAR(player->duration(), discovered->duration, 0.005) << name;
    EXPECT_NEAR(player->duration(), 1.5, 0.1) << name;
    EXPECT_EQ(player->currentTime(), 0) << name;
  }
}

TEST_F(GstMediaBackendTest, AFilePlaysToItsEndAndAgainAfterASeek) {
  std::string error;
  auto player = openPlayer(path("tone.ogg"), error);
  ASSERT_NE(player, nullptr) << error;
  std::vector<bool> finishes;
  player->setFinishHandler([&](bool successfully) { finishes.push_back(successfully); });
  ASSERT_TRUE(player->play());
  EXPECT_TRUE(player->isPlaying());
  ASSERT_TRUE(loop->runUntil([&] { return !finishes.empty(); }, 10));
  EXPECT_EQ(finishes, std::vector<bool>{true});
  EXPECT_FALSE(player->isPlaying());
  EXPECT_EQ(player->currentTime(), player->duration());

  player->setCurrentTime(1.0);
  EXPECT_NEAR(player->currentTime(), 1.0, 0.05);
  player->setEnableRate(true);
  player->setRate(2.0);
  player->setNumberOfLoops(1);
  ASSERT_TRUE(player->play());
  ASSERT_TRUE(loop->runUntil([&] { return finishes.size() == 2; }, 10));
  EXPECT_EQ(finishes, (std::vector<bool>{true, true}));
}

TEST_F(GstMediaBackendTest, APlayerHoldsAPipelineOnlyFromPlayUntilItStopsOrEnds) {
  std::string error;
  auto player = openPlayer(path("tone.wav"), error);
  ASSERT_NE(player, nullptr) << error;
  bool finished = false;
  player->setFinishHandler([&](bool) { finished = true; });
  EXPECT_FALSE(player->isLive());
  ASSERT_TRUE(player->play());
  EXPECT_TRUE(player->isLive());
  player->pause();
  EXPECT_TRUE(player->isLive());
  player->setCurrentTime(0.5);
  player->stop();
  EXPECT_FALSE(player->isLive());
  EXPECT_NEAR(player->currentTime(), 0.5, 0.05);
  // A new pipeline goes on from where the last one stood.
  ASSERT_TRUE(player->play());
  ASSERT_TRUE(loop->runUntil([&] { return player->currentTime() > 0.6 || finished; }, 10));
  ASSERT_TRUE(loop->runUntil([&] { return finished; }, 10));
  EXPECT_FALSE(player->isLive());
  EXPECT_EQ(player->currentTime(), player->duration());
}

TEST_F(GstMediaBackendTest, WhatIsNotPlayableAudioIsRefusedWithAReason) {
  const std::string wav = readAll(path("tone.wav"));
  std::ofstream(path("text.wav")) << "this is not audio at all";
  std::ofstream(path("header-only.wav"), std::ios::binary) << wav.substr(0, 30);
  std::string noise(20000, '\0');
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 7919) % 251);
  std::ofstream(path("noise.mp3"), std::ios::binary) << noise;
  for (const char* name : {"absent.wav", "text.wav", "header-only.wav", "noise.mp3"}) {
    std::string error;
    EXPECT_EQ(openPlayer(path(name), error), nullptr) << name;
    EXPECT_FALSE(error.empty()) << name;
  }
  // A file cut in half still plays what it holds.
  std::ofstream(path("half.wav"), std::ios::binary) << wav.substr(0, wav.size() / 2);
  std::string error;
  auto half = openPlayer(path("half.wav"), error);
  ASSERT_NE(half, nullptr) << error;
  bool finished = false;
  half->setFinishHandler([&](bool) { finished = true; });
  half->play();
  EXPECT_TRUE(loop->runUntil([&] { return finished; }, 10));
}

TEST_F(GstMediaBackendTest, AMissingDeviceIsAnErrorNotAWait) {
  // The output is opened when playing starts, and refuses the start.
  for (const char* output : {"pulsesink server=unix:/nonexistent/pulse", "nosuchelement"}) {
    ScopedEnvironment noServer("TANWICK_AUDIO_SINK", output);
    std::string error;
    auto player = openPlayer(path("tone.wav"), error);
    ASSERT_NE(player, nullptr) << error;
    EXPECT_FALSE(player->play()) << output;
    EXPECT_FALSE(player->isPlaying()) << output;
    EXPECT_FALSE(player->isLive()) << output;
  }
  {
    ScopedEnvironment noServer("TANWICK_AUDIO_SOURCE", "pulsesrc server=unix:/nonexistent/pulse");
    auto made = backend->makeAudioRecorder(path("none.wav"), {});
    ASSERT_TRUE(made) << made.error();
    auto recorder = *made;
    EXPECT_FALSE(startRecorder(*recorder));
    EXPECT_FALSE(recorder->isRecording());
  }
}

// The fields of a canonical 44-byte WAV header.
struct WavHeader {
  std::string riff, wave, fmt;
  std::uint16_t format = 0, channels = 0, bits = 0;
  std::uint32_t rate = 0, dataBytes = 0;
};

WavHeader readWavHeader(const std::string& bytes) {
  WavHeader header;
  // Input that is too short gives the default header, whose empty riff field then fails the test's
  // first comparison.
  if (bytes.size() < 44) return header;
  auto u16 = [&](size_t at) {
    std::uint16_t v;
    // memcpy works at any offset without regard to alignment. The bytes are taken in the machine's
    // own order, which matches the file on a little-endian machine.
    std::memcpy(&v, bytes.data() + at, 2);
    return v;
  };
  auto u32 = [&](size_t at) {
    std::uint32_t v;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
  };
  header.riff = bytes.substr(0, 4);
  header.wave = bytes.substr(8, 4);
  header.fmt = bytes.substr(12, 4);
  header.format = u16(20);
  header.channels = u16(22);
  header.rate = u32(24);
  header.bits = u16(34);
  // This offset holds only when the format chunk has 16 bytes and the data chunk follows directly:
  // 20 + 16 = 36, plus 4 for the chunk's name. An extra chunk in between would move it.
  header.dataBytes = u32(40);
  return header;
}

TEST_F(GstMediaBackendTest, RecordsWavOfSixteenBitLittleEndianPcmWithMetering) {
  twk::AudioRecorderSettings settings;
  settings.linearPCMBitDepth = 16;
  auto made = backend->makeAudioRecorder(path("memo.wav"), settings);
  ASSERT_TRUE(made) << made.error();
  auto recorder = *made;
  std::vector<bool> finishes;
  recorder->setFinishHandler([&](bool successfully) { finishes.push_back(successfully); });
  recorder->setMeteringEnabled(true);
  ASSERT_TRUE(startRecorder(*recorder));
  EXPECT_TRUE(recorder->isRecording());
  recorder->updateMeters();
  const float power = recorder->averagePowerForChannel(0);
  EXPECT_GT(power, -20);
  EXPECT_LT(power, 0);
  const double seconds = recordFor(1);
  recorder->stop();
  EXPECT_EQ(finishes, std::vector<bool>{true});
  EXPECT_FALSE(recorder->isRecording());

  const std::string bytes = readAll(path("memo.wav"));
  const WavHeader header = readWavHeader(bytes);
  EXPECT_EQ(header.riff, "RIFF");
  EXPECT_EQ(header.wave, "WAVE");
  EXPECT_EQ(header.fmt, "fmt ");
  EXPECT_EQ(header.format, 1);  // integer PCM
  EXPECT_EQ(header.channels, 1);
  EXPECT_EQ(header.rate, 44100u);
  EXPECT_EQ(header.bits, 16);
  // As long as it ran, whole samples, all in the file.
  EXPECT_NEAR(header.dataBytes / 88200.0, seconds, 0.2);
  EXPECT_EQ(header.dataBytes % 2, 0u);
  EXPECT_LE(44u + header.dataBytes, bytes.size());
  const auto discovered = discover(path("memo.wav"));
  ASSERT_TRUE(discovered);
  EXPECT_NEAR(discovered->duration, header.dataBytes / 88200.0, 0.001);
}

TEST_F(GstMediaBackendTest, AWavRecordingOnAFullDiskEndsWithAReasonAndWholeSizes) {
  twk::AudioRecorderSettings settings;
  settings.linearPCMBitDepth = 16;
  auto made = backend->makeAudioRecorder(path("full.wav"), settings);
  ASSERT_TRUE(made) << made.error();
  auto recorder = *made;
  std::vector<bool> finishes;
  recorder->setFinishHandler([&](bool successfully) { finishes.push_back(successfully); });
  {
    // About a quarter of a second fits.
    twk::testing::FullDiskAfter fullDisk(20001);
    ASSERT_TRUE(startRecorder(*recorder));
    ASSERT_TRUE(loop->runUntil([&] { return !finishes.empty(); }, 10));
  }
  EXPECT_EQ(finishes, std::vector<bool>{false});
  EXPECT_FALSE(recorder->isLive());
  EXPECT_FALSE(recorder->failureReason().empty());

  const std::string bytes = readAll(path("full.wav"));
  const WavHeader header = readWavHeader(bytes);
  ASSERT_GT(bytes.size(), 44u);
  EXPECT_LE(bytes.size(), 20001u);
  EXPECT_EQ(header.riff, "RIFF");
  EXPECT_EQ(header.dataBytes, bytes.size() - 44);
  EXPECT_EQ(header.dataBytes % 2, 0u);
  std::uint32_t riffBytes = 0;
  std::memcpy(&riffBytes, bytes.data() + 4, 4);
  EXPECT_EQ(riffBytes, bytes.size() - 8);
  const auto discovered = discover(path("full.wav"));
  ASSERT_TRUE(discovered);
  EXPECT_NEAR(discovered->duration, header.dataBytes / 88200.0, 0.001);
}

TEST_F(GstMediaBackendTest, RecordsM4aAsAacInAnMp4Container) {
  twk::AudioRecorderSettings settings;
  settings.formatID = twk::kAudioFormatMPEG4AAC;
  settings.encoderAudioQuality = twk::AVAudioQualityMedium;
  auto made = backend->makeAudioRecorder(path("memo.m4a"), settings);
  ASSERT_TRUE(made) << made.error();
  auto recorder = *made;
  bool completed = false;
  recorder->setFinishHandler([&](bool successfully) { completed = successfully; });
  ASSERT_TRUE(startRecorder(*recorder));
  const double seconds = recordFor(1);
  recorder->stop();
  EXPECT_TRUE(completed);
  const auto discovered = discover(path("memo.m4a"));
  ASSERT_TRUE(discovered);
  EXPECT_NE(discovered->container.find("video/quicktime"), std::string::npos) << discovered->container;
  EXPECT_NE(discovered->audio.find("audio/mpeg"), std::string::npos) << discovered->audio;
  EXPECT_NE(discovered->audio.find("mpegversion=(int)4"), std::string::npos) << discovered->audio;
  EXPECT_NEAR(discovered->duration, seconds, 0.2);
}

TEST_F(GstMediaBackendTest, ARecordingStoppedWhilePausedEndsWhereItWasPaused) {
  twk::AudioRecorderSettings settings;
  settings.formatID = twk::kAudioFormatMPEG4AAC;
  settings.encoderAudioQuality = twk::AVAudioQualityMedium;
  auto made = backend->makeAudioRecorder(path("paused.m4a"), settings);
  ASSERT_TRUE(made) << made.error();
  auto recorder = *made;
  std::vector<bool> finishes;
  recorder->setFinishHandler([&](bool successfully) { finishes.push_back(successfully); });
  ASSERT_TRUE(startRecorder(*recorder));
  const double recorded = recordFor(0.6);
  recorder->pause();
  recordFor(0.8);
  recorder->stop();
  EXPECT_EQ(finishes, std::vector<bool>{true});
  EXPECT_FALSE(recorder->isLive());
  const auto discovered = discover(path("paused.m4a"));
  ASSERT_TRUE(discovered);
  EXPECT_NE(discovered->audio.find("mpegversion=(int)4"), std::string::npos) << discovered->audio;
  EXPECT_NEAR(discovered->duration, recorded, 0.2);
}

TEST_F(GstMediaBackendTest, ARecordingIntoAFolderThatCannotBeWrittenIsRefused) {
  // A folder that does not exist, and a "folder" that is a file.
  for (const std::string& target : {path("no/such/folder/memo.wav"), path("tone.wav") + "/memo.wav"}) {
    auto made = backend->makeAudioRecorder(target, {});
    ASSERT_FALSE(made) << target;
    EXPECT_NE(made.error().find("cannot be written"), std::string::npos) << made.error();
  }
}

TEST_F(GstMediaBackendTest, StreamsBecomeReadyPlayAndFailOverLoopbackHttp) {
  twk::testing::LoopbackHttpServer server;
  const std::string wav = readAll(path("tone.wav"));
  server.add("/tone.wav", wav);
  server.add("/cut.wav", wav, true);

  auto stream = backend->makeStreamPlayer(*twk::Url::parse(server.url("/tone.wav")));
  bool ended = false, failed = false;
  // Handlers are set before the loop next runs, so that an outcome delivered through it finds them
  // in place.
  stream->setPlayedToEndHandler([&] { ended = true; });
  stream->setFailedHandler([&] { failed = true; });
  // A stream player is returned before its outcome is known; the status leaves Unknown only as the
  // loop runs.
  ASSERT_TRUE(loop->runUntil([&] { return stream->status() != twk::MediaStatus::Unknown; }, 10));
  EXPECT_EQ(stream->status(), twk::MediaStatus::ReadyToPlay);
  ASSERT_TRUE(stream->duration());
  EXPECT_NEAR(*stream->duration(), 1.5, 0.01);
  stream->play();
  EXPECT_GT(stream->rate(), 0);
  // Waiting for either outcome makes a failure show at once in the checks below instead of as a
  // ten-second timeout.
  ASSERT_TRUE(loop->runUntil([&] { return ended || failed; }, 10));
  EXPECT_TRUE(ended);
  EXPECT_FALSE(failed);

  for (const char* broken : {"/missing", "/cut.wav"}) {
    auto bad = backend->makeStreamPlayer(*twk::Url::parse(server.url(broken)));
    bool badEnded = false, badFailed = false;
    bad->setPlayedToEndHandler([&] { badEnded = true; });
    bad->setFailedHandler([&] { badFailed = true; });
    // The result is not checked, because a broken stream may fail while opening or only once it
    // plays. It is played only if it became ready, and in both cases the failure handler must be
    // called.
    loop->runUntil([&] { return bad->status() != twk::MediaStatus::Unknown; }, 10);
    if (bad->status() == twk::MediaStatus::ReadyToPlay) bad->play();
    ASSERT_TRUE(loop->runUntil([&] { return badEnded || badFailed; }, 15)) << broken;
    EXPECT_TRUE(badFailed) << broken;
    // A stream that breaks off must not pass for one that played to its end.
    EXPECT_FALSE(badEnded) << broken;
    EXPECT_TRUE(bad->hasError()) << broken;
  }
}

TEST_F(GstMediaBackendTest, AStreamSeeksOnlyWhereTheServerServesRanges) {
  twk::testing::LoopbackHttpServer server;
  const std::string wav = readAll(path("tone.wav"));
  server.add("/whole.wav", wav);
  server.addWithRanges("/ranged.wav", wav);
  struct Case {
    std::string path;
    bool seekable;
  } cases[] = {{"/whole.wav", false}, {"/ranged.wav", true}};
  for (const auto& c : cases) {
    auto stream = backend->makeStreamPlayer(*twk::Url::parse(server.url(c.path)));
    bool ended = false, failed = false;
    stream->setPlayedToEndHandler([&] { ended = true; });
    stream->setFailedHandler([&] { failed = true; });
    ASSERT_TRUE(loop->runUntil([&] { return stream->status() != twk::MediaStatus::Unknown; }, 10)) << c.path;
    ASSERT_EQ(stream->status(), twk::MediaStatus::ReadyToPlay) << c.path;
    EXPECT_EQ(stream->isSeekable(), c.seekable) << c.path;
    std::optional<bool> sought;
    stream->seekTo(1.0, [&](bool finished) { sought = finished; });
    ASSERT_TRUE(loop->runUntil([&] { return sought.has_value(); }, 10)) << c.path;
    EXPECT_EQ(*sought, c.seekable) << c.path;
    // Sought or not, the stream is whole and plays to its end.
    stream->play();
    ASSERT_TRUE(loop->runUntil([&] { return ended || failed; }, 10)) << c.path;
    EXPECT_TRUE(ended) << c.path;
    EXPECT_FALSE(failed) << c.path;
  }
}

}  // namespace

// End-to-end test of the media service in the tanwick program: the page plays a bundled
// sound to its end, records from the configured input into WAV and M4A files (the
// microphone permission answered once, from the dialog answers) and plays its recording
// back; the program ending in the middle of recordings, running or paused, still leaves
// whole files.
// The audio output and input are GStreamer elements that need no sound hardware.
#include "platform/foundation/scoped_environment_testing.hpp"
#include "tests/e2e/program/loopback_site.hpp"
#include "tests/e2e/program/media_report.hpp"
#include "tests/e2e/program/program_e2e_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

using twk::testing::ScopedEnvironment;

namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

std::uint32_t u32At(const std::string& bytes, size_t at) {
  std::uint32_t value = 0;
  if (bytes.size() >= at + 4) std::memcpy(&value, bytes.data() + at, 4);
  return value;
}

std::uint16_t u16At(const std::string& bytes, size_t at) {
  std::uint16_t value = 0;
  if (bytes.size() >= at + 2) std::memcpy(&value, bytes.data() + at, 2);
  return value;
}

// Seconds of audio in a 16-bit mono 44.1 kHz WAV file whose header is whole, or -1.
double wavSeconds(const std::string& bytes) {
  if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return -1;
  if (u16At(bytes, 20) != 1 || u16At(bytes, 22) != 1 || u32At(bytes, 24) != 44100 || u16At(bytes, 34) != 16) return -1;
  // The sizes were written when the file was completed; the data is all there.
  if (bytes.compare(36, 4, "data") != 0 || u32At(bytes, 4) + 8 != bytes.size() ||
      44 + u32At(bytes, 40) > bytes.size()) {
    return -1;
  }
  return u32At(bytes, 40) / 88200.0;
}

class ProgramMedia : public testing::Test {
 protected:
  void SetUp() override {
    // The bundled sound is made now, into the assembled bundle.
    fs::create_directories(e2e::bundle("media") + "/www/sounds");
    ASSERT_EQ(std::system(("gst-launch-1.0 -q audiotestsrc samplesperbuffer=441 num-buffers=150 ! "
                           "audio/x-raw,rate=44100,channels=1 ! wavenc ! filesink location=" +
                           e2e::bundle("media") + "/www/sounds/beep.wav > /dev/null 2>&1")
                              .c_str()),
              0);
    fs::create_directories(data.path());
    std::ofstream(data / "answers.txt") << "{\"button\":\"Allow\"}\n";
  }

  e2e::DataFolder data;
  ScopedEnvironment sink{"TANWICK_AUDIO_SINK", "fakesink sync=true"};
  ScopedEnvironment source{"TANWICK_AUDIO_SOURCE", "audiotestsrc is-live=true wave=sine volume=0.5"};
};

TEST_F(ProgramMedia, ThePagePlaysASoundToItsEndRecordsAndPlaysTheRecordingBack) {
  ScopedEnvironment dialogAnswers("TANWICK_DIALOG_ANSWERS", (data / "answers.txt").string());
  const auto process = e2e::runToTheEnd("media", data, {.seconds = 60});

  auto reports = e2e::reports(*process);
  // The recording's length depends on the timers of the page; its line is checked apart.
  const auto playbackDuration = std::find_if(
      reports.begin(), reports.end(), [](const std::string& line) { return line.rfind("playback duration ", 0) == 0; });
  ASSERT_NE(playbackDuration, reports.end()) << process->transcript();
  reports.erase(playbackDuration);
  EXPECT_EQ(reports, (std::vector<std::string>{
                         "created null",
                         "beep duration 1.5",
                         "beep state 2",
                         "beep position",
                         "beep position within the sound true",
                         "beep state 4",
                         "nothing error 1 Cannot use audio file from resource 'nothing.wav'",
                         "memo state 2",
                         "memo amplitude above zero true",
                         "memo state 4",
                         "memo4 state 2",
                         "memo4 amplitude above zero true",
                         "memo4 state 4",
                         "playback lasts about two seconds true",
                         "playback state 2",
                         "playback state 4",
                         "DONE",
                     }))
      << process->transcript();
  // Asked once, remembered for the second recording.
  EXPECT_EQ(process->linesStartingWith("Scripted answer to the alert \"Microphone\"").size(), 1u)
      << process->transcript();

  const double seconds = wavSeconds(readAll(data / "Documents/memo.wav"));
  EXPECT_GT(seconds, 1.7);
  EXPECT_LT(seconds, 2.5);
  const std::string m4a = e2e::discovererReport(data / "Documents/memo.m4a");
  EXPECT_NE(m4a.find("container #0: Quicktime"), std::string::npos) << m4a;
  EXPECT_NE(m4a.find("MPEG-4 AAC"), std::string::npos) << m4a;
}

TEST_F(ProgramMedia, ARefusedMicrophoneIsTheErrorOfEveryRecording) {
  std::ofstream(data / "answers.txt") << "{\"button\":\"Don't Allow\"}\n";
  ScopedEnvironment dialogAnswers("TANWICK_DIALOG_ANSWERS", (data / "answers.txt").string());
  const auto process = e2e::runToTheEnd("media", data, {.seconds = 60});
  const auto reports = e2e::reports(*process);
  for (const char* id : {"memo", "memo4"}) {
    const std::string refused =
        std::string(id) + " error 1 Error creating audio session, microphone permission denied.";
    EXPECT_EQ(std::count(reports.begin(), reports.end(), refused), 1) << refused << process->transcript();
  }
  EXPECT_EQ(process->linesStartingWith("Scripted answer to the alert \"Microphone\"").size(), 1u)
      << process->transcript();
  EXPECT_FALSE(fs::exists(data / "Documents/memo.wav"));
  EXPECT_EQ(reports.back(), "DONE");
}

TEST_F(ProgramMedia, TheProgramEndingDuringRecordingsLeavesWholeFilesRunningOrPaused) {
  ScopedEnvironment dialogAnswers("TANWICK_DIALOG_ANSWERS", (data / "answers.txt").string());
  const auto process = e2e::runToTheEnd("media-ending", data, {.seconds = 30});
  auto reports = e2e::reports(*process);
  std::sort(reports.begin(), reports.end());
  EXPECT_EQ(reports, (std::vector<std::string>{"DONE", "memo 1 2", "paused 1 2", "paused 1 3"}))
      << process->transcript();
  const double seconds = wavSeconds(readAll(data / "Documents/unfinished.wav"));
  EXPECT_GT(seconds, 0.8) << process->transcript();
  EXPECT_LT(seconds, 2.0) << process->transcript();
  // Paused at its start, the M4A file is whole and short.
  const std::string m4a = e2e::discovererReport(data / "Documents/paused.m4a");
  EXPECT_NE(m4a.find("MPEG-4 AAC"), std::string::npos) << m4a << process->transcript();
  const double pausedSeconds = e2e::discoveredSeconds(m4a);
  EXPECT_GE(pausedSeconds, 0) << m4a;
  EXPECT_LT(pausedSeconds, 0.8) << m4a;
}

TEST_F(ProgramMedia, APageRecordsOnlyInItsContainerKeepsToTheBoundsAndStopsAStreamWithoutRanges) {
  const fs::path copy = data / "bundle";
  fs::create_directories(copy);
  fs::copy(e2e::bundle("media-places"), copy, fs::copy_options::recursive);
  fs::create_directories(copy / "www/sounds");
  const fs::path longSound = copy / "www/sounds/long.wav";
  ASSERT_EQ(std::system(("gst-launch-1.0 -q audiotestsrc samplesperbuffer=4410 num-buffers=100 ! "
                         "audio/x-raw,rate=44100,channels=1 ! wavenc ! filesink location=" +
                         longSound.string() + " > /dev/null 2>&1")
                            .c_str()),
            0);
  const std::string bundled = readAll(longSound);
  // A server that answers every request with the whole file and says nothing of ranges.
  e2e::LoopbackSite site({{"/whole.wav", bundled}});
  std::ofstream(copy / "www/site.js") << "window.SITE = '" << site.origin() << "';\n";
  const fs::path outside = fs::temp_directory_path();
  for (const char* name : {"tanwick-media-escape.wav", "tanwick-media-escape.m4a"}) fs::remove(outside / name);

  ScopedEnvironment dialogAnswers("TANWICK_DIALOG_ANSWERS", (data / "answers.txt").string());
  e2e::ProgramProcess process(TANWICK_E2E_PROGRAM, {"run", copy.string(), "--data-dir", data.path(),
                                                    "--exit-when-title", "e2e done", "--exit-after-seconds", "60"});
  EXPECT_EQ(process.waitForExit(70), 0) << process.transcript();
  const std::string escapeWav = "'documents://../escape.wav'";
  const std::string escapeTmp = "'../../tanwick-media-escape.wav'";
  const std::string escapeM4a = "'documents://../../tanwick-media-escape.m4a'";
  EXPECT_EQ(e2e::reports(process),
            (std::vector<std::string>{
                "bundle error 1 \"Failed to initialize AVAudioRecorder: Only a file of the application's data "
                "container can be recorded into.\\n\"",
                "escape0 error 1 \"Cannot use audio file from resource " + escapeWav +
                    "\" | error 1 \"Could not record audio at " + escapeWav + "\"",
                "escape1 error 1 \"Cannot use audio file from resource " + escapeTmp +
                    "\" | error 1 \"Could not record audio at " + escapeTmp + "\"",
                "escape2 error 1 \"Cannot use audio file from resource " + escapeM4a +
                    "\" | error 1 \"Could not record audio at " + escapeM4a + "\"",
                "players 4 error 4 \"Too many players at once: at most 16 media can be playing or paused; stop or "
                "release one first.\", 16 state 2",
                "recordings 2 error 1 \"Too many recordings at once: at most 4 can be running or paused; stop or "
                "release one first.\", 4 state 2",
                "stream state 4 | error 1 \"AVPlayerItem cannot service a seek request with a completion handler "
                "until its status is AVPlayerItemStatusReadyToPlay.\" | duration | state 2",
                "DONE",
            }))
      << process.transcript();
  EXPECT_EQ(readAll(longSound), bundled);
  EXPECT_FALSE(fs::exists(data / "escape.wav"));
  for (const char* name : {"tanwick-media-escape.wav", "tanwick-media-escape.m4a"}) {
    EXPECT_FALSE(fs::exists(outside / name)) << name;
  }
}

}  // namespace

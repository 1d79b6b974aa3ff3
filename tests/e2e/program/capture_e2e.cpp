// End-to-end test of the capture service in the tanwick program: the camera is a
// GStreamer test picture of 640x480 and the microphone a test tone, the camera and
// recorder screens press their own buttons, and the page reports what it got. The movie
// and the clip are read afterwards from the copies the page kept in Documents.
#include "platform/foundation/scoped_environment_testing.hpp"
#include "tests/e2e/program/media_report.hpp"
#include "tests/e2e/program/program_e2e_support.hpp"
#include "tests/e2e/program/x11_screen.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

using twk::testing::ScopedEnvironment;

namespace {

namespace fs = std::filesystem;

// Where screenshots are kept for people to look at.
std::string keptScreenshot(const std::string& name) {
  // Creating a folder that already exists is no error, so each screenshot can ask for its path
  // this way without caring which comes first.
  fs::create_directories(TANWICK_E2E_SCREENSHOTS);
  return (fs::path(TANWICK_E2E_SCREENSHOTS) / name).string();
}

// Pixels of the screen close to `rgb`.
size_t pixelsLike(const e2e::ScreenImage& screen, int red, int green, int blue) {
  size_t count = 0;
  // Three bytes make a pixel. Testing i + 2 against the size drops an incomplete last triple and
  // gives 0 for an empty picture; size() - 2 would wrap round there, as the size is unsigned.
  for (size_t i = 0; i + 2 < screen.rgb.size(); i += 3) {
    // All three channels must lie within 23 of the wanted value: for 255 that is 232 and up, for
    // 58 it is 35 to 81. The margin absorbs small shifts from colour conversion and scaling.
    if (std::abs(screen.rgb[i] - red) < 24 && std::abs(screen.rgb[i + 1] - green) < 24 &&
        std::abs(screen.rgb[i + 2] - blue) < 24) {
      ++count;
    }
  }
  return count;
}

// Each test gets a fresh fixture, and so its own environment settings and answers file. The
// members set up a program with a working camera and microphone and both permissions granted; a
// test that wants something else changes the environment or rewrites answers.txt before it starts
// the program, since a process receives its environment at its start.
class ProgramCapture : public testing::Test {
 protected:
  void SetUp() override {
    // An ofstream creates a file but not its folder, so the folder comes first. The stream is a
    // temporary, closed at the end of its statement, so the answers are written out before a test
    // body starts the program.
    fs::create_directories(data.path());
    // The camera, then the microphone.
    std::ofstream(data / "answers.txt") << "{\"button\":\"Allow\"}\n{\"button\":\"Allow\"}\n";
  }

  // For tests that judge the program by its reports and files alone. The autopress variable has to
  // be set before this call, or nothing would press the buttons of the screens.
  std::unique_ptr<e2e::ProgramProcess> run() { return e2e::runToTheEnd("capture", data, {.seconds = 60}); }

  // Declared before the environment members because answers and pictures build their values from
  // it, and members are initialised in the order of declaration.
  e2e::DataFolder data;
  // A live source delivers pictures at the pace of the clock, so recording takes real time. The
  // fixed 640x480 is the size the page reports, and 30 pictures a second is what turns a count of
  // pictures into a time.
  ScopedEnvironment camera{
      "TANWICK_CAMERA_SOURCE",
      "videotestsrc is-live=true ! capsfilter caps=video/x-raw,width=640,height=480,framerate=30/1"};
  ScopedEnvironment microphone{"TANWICK_AUDIO_SOURCE", "audiotestsrc is-live=true wave=sine volume=0.5"};
  // Only the path is set here; SetUp writes the file afterwards, and a test may replace it.
  ScopedEnvironment answers{"TANWICK_DIALOG_ANSWERS", (data / "answers.txt").string()};
  // Photos also go to the photo library: the test's, never the user's.
  ScopedEnvironment pictures{"XDG_PICTURES_DIR", (data / "Pictures").string()};
};

TEST_F(ProgramCapture, PhotoMovieAndClipReachThePageAsFilesItCanUse) {
  ScopedEnvironment autopress("TANWICK_CAPTURE_AUTOPRESS", "shutter:500");
  auto process = run();
  EXPECT_EQ(e2e::reports(*process),
            (std::vector<std::string>{
                "modes image/jpeg,image/png video/quicktime null",
                "photo photo_001.jpg image/jpeg twkfile://localhost/temporary/photo_001.jpg true",
                "photo shown 640x480",
                "photo format 640x480 0 null",
                "movie video_001.mp4 video/mp4 twkfile://localhost/temporary/video_001.mp4 true",
                "movie format 640x480 about two seconds true",
                "clip audio_001.wav audio/wav twkfile://localhost/temporary/audio_001.wav true",
                "DONE",
            }))
      << process->transcript();
  EXPECT_TRUE(std::filesystem::is_regular_file(data / "Pictures/photo_001.jpg")) << "the photo library has it too";
  // Each permission is asked once.
  EXPECT_EQ(process->linesStartingWith("Scripted answer to the alert \"Camera\"").size(), 1u);
  // The movie and the clip both use the microphone, as the photo and the movie both use the
  // camera, so a count of 1 shows that the first answer is kept for the later capture.
  EXPECT_EQ(process->linesStartingWith("Scripted answer to the alert \"Microphone\"").size(), 1u);

  const std::string movie = e2e::discovererReport(data / "Documents/video_001.mp4");
  // The discoverer names the container Quicktime although the file ends in .mp4 and the page is
  // told video/mp4.
  EXPECT_NE(movie.find("container #0: Quicktime"), std::string::npos) << movie;
  EXPECT_NE(movie.find("H.264"), std::string::npos) << movie;
  EXPECT_NE(movie.find("Width: 640"), std::string::npos) << movie;
  EXPECT_NE(movie.find("MPEG-4 AAC"), std::string::npos) << "the microphone's sound " << movie;
  // Accepts 1.8 to 2.2 seconds; at 30 pictures a second the margin is six pictures either way.
  EXPECT_NEAR(e2e::discoveredSeconds(movie), 2.0, 0.2) << movie;
  const std::string clip = e2e::discovererReport(data / "Documents/audio_001.wav");
  EXPECT_NE(clip.find("audio #0: WAV"), std::string::npos) << clip;
  EXPECT_GT(e2e::discoveredSeconds(clip), 0.3) << clip;
  EXPECT_LE(e2e::discoveredSeconds(clip), 1.1) << clip;
}

TEST_F(ProgramCapture, CancelledScreensAnswerNoMediaFiles) {
  ScopedEnvironment autopress("TANWICK_CAPTURE_AUTOPRESS", "cancel:300");
  auto process = run();
  EXPECT_EQ(e2e::reports(*process), (std::vector<std::string>{
                                        "modes image/jpeg,image/png video/quicktime null",
                                        "photo error {\"code\":3}",
                                        "movie error {\"code\":3}",
                                        "clip error {\"code\":3}",
                                        "DONE",
                                    }))
      << process->transcript();
  // The error alone would not show it: a cancelled movie must not leave a file behind either.
  EXPECT_FALSE(fs::exists(data / "tmp/video_001.mp4"));
}

TEST_F(ProgramCapture, ARefusedMicrophoneGivesSilentMoviesAndNoClip) {
  // Opening the file again truncates it, so these two lines replace those of SetUp. Their order
  // matters: the camera is asked for first and allowed, the microphone second and refused.
  std::ofstream(data / "answers.txt") << "{\"button\":\"Allow\"}\n{\"button\":\"Don't Allow\"}\n";
  ScopedEnvironment autopress("TANWICK_CAPTURE_AUTOPRESS", "shutter:300");
  auto process = run();
  EXPECT_EQ(e2e::reports(*process),
            (std::vector<std::string>{
                "modes image/jpeg,image/png video/quicktime null",
                "photo photo_001.jpg image/jpeg twkfile://localhost/temporary/photo_001.jpg true",
                "photo shown 640x480",
                "photo format 640x480 0 null",
                "movie video_001.mp4 video/mp4 twkfile://localhost/temporary/video_001.mp4 true",
                "movie format 640x480 about two seconds true",
                "clip error {\"code\":0}",
                "DONE",
            }))
      << process->transcript();
  EXPECT_TRUE(process->hasLine("Error creating audio session, microphone permission denied.")) << process->transcript();
  const std::string movie = e2e::discovererReport(data / "Documents/video_001.mp4");
  EXPECT_NE(movie.find("H.264"), std::string::npos) << movie;
  // The discoverer lists a sound stream as "audio #0", as in the clip of the first test, so the
  // absence of "audio #" means the movie has no sound stream at all, not just a quiet one.
  EXPECT_EQ(movie.find("audio #"), std::string::npos) << movie;
}

TEST_F(ProgramCapture, ACameraFailingMidMovieAnswersInternalError) {
  // The camera fails after 45 pictures (1.5 s): after the photo, and before the movie's 2 s.
  ScopedEnvironment failing(
      "TANWICK_CAMERA_SOURCE",
      "videotestsrc is-live=true ! capsfilter caps=video/x-raw,width=640,height=480,framerate=30/1 ! "
      "identity error-after=45");
  // The press has to be quick: the photo must be taken while the camera still delivers its 45
  // pictures.
  ScopedEnvironment autopress("TANWICK_CAPTURE_AUTOPRESS", "shutter:300");
  auto process = run();
  EXPECT_EQ(e2e::reports(*process),
            (std::vector<std::string>{
                "modes image/jpeg,image/png video/quicktime null",
                "photo photo_001.jpg image/jpeg twkfile://localhost/temporary/photo_001.jpg true",
                "photo shown 640x480",
                "photo format 640x480 0 null",
                "movie error {\"code\":0}",
                "clip audio_001.wav audio/wav twkfile://localhost/temporary/audio_001.wav true",
                "DONE",
            }))
      << process->transcript();
  // The failure is logged once. The clip still succeeds after it because it needs only the
  // microphone.
  EXPECT_EQ(process->linesStartingWith("Camera: ").size(), 1u) << process->transcript();
}

TEST_F(ProgramCapture, WithoutCameraOnlyTheRecorderScreenCaptures) {
  // With the variable unset a real camera could be found, and the expected "none" modes and errors
  // would no longer hold.
  if (fs::exists("/dev/video0")) GTEST_SKIP() << "this machine has a camera";
  // Takes away the value the fixture set, which must happen before run() starts the program.
  unsetenv("TANWICK_CAMERA_SOURCE");
  ScopedEnvironment autopress("TANWICK_CAPTURE_AUTOPRESS", "shutter:300");
  // Only the microphone is asked for.
  std::ofstream(data / "answers.txt") << "{\"button\":\"Allow\"}\n";
  auto process = run();
  EXPECT_EQ(e2e::reports(*process), (std::vector<std::string>{
                                        "modes none none null",
                                        "photo error {\"code\":20}",
                                        "movie error {\"code\":20}",
                                        "clip audio_001.wav audio/wav twkfile://localhost/temporary/audio_001.wav true",
                                        "DONE",
                                    }))
      << process->transcript();
  EXPECT_TRUE(process->hasLine("Capture.imageCapture: camera not available."));
  EXPECT_TRUE(process->hasLine("Capture.captureVideo: video mode not available."));
}

TEST_F(ProgramCapture, TheCameraAndRecorderScreensShowOverTheApplication) {
  // Slow presses leave time to look at each screen.
  ScopedEnvironment autopress("TANWICK_CAPTURE_AUTOPRESS", "shutter:3000");
  // Started directly rather than through run(), because the screenshots have to be taken while the
  // program is still running.
  auto process = std::make_unique<e2e::ProgramProcess>(TANWICK_E2E_PROGRAM,
                                                       e2e::toTheEndArguments("capture", data, {.seconds = 60}));
  ASSERT_TRUE(process->waitForLine(
      "Scripted answer to the alert \"Camera\" (This application wants to use the camera.): Allow", 30))
      << process->transcript();
  // Half of the slow press: long enough for the screen to appear and show live pictures, short
  // enough that the shutter is not yet pressed.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  auto cameraScreen = e2e::captureScreen();
  ASSERT_TRUE(cameraScreen) << "no X display";
  // Saved before the colours are checked, so that a picture that fails the check can still be
  // looked at.
  EXPECT_TRUE(e2e::savePNG(*cameraScreen, keptScreenshot("camera-screen.png")));
  // The test picture's yellow and cyan bars, live in the screen: the page shows no photo yet.
  EXPECT_GT(pixelsLike(*cameraScreen, 255, 255, 0), 40u * 200u);
  // The threshold is 40 times 200, or 8000 pixels. A bar of the 640 wide test picture is about 91
  // pixels wide, so a picture that is scaled down or partly covered still passes, while a few
  // stray pixels do not.
  EXPECT_GT(pixelsLike(*cameraScreen, 0, 255, 255), 40u * 200u);

  // Recording a movie: the picture goes on, with its running time over it.
  ASSERT_TRUE(
      process->waitForLine("Scripted answer to the alert \"Microphone\" (This application wants to record audio from "
                           "the microphone.): Allow",
                           30))
      << process->transcript();
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  auto movieScreen = e2e::captureScreen();
  ASSERT_TRUE(movieScreen);
  EXPECT_TRUE(e2e::savePNG(*movieScreen, keptScreenshot("camera-screen-movie.png")));
  EXPECT_GT(pixelsLike(*movieScreen, 255, 255, 0), 40u * 200u);

  // The page's report on the finished movie marks the move to the recorder. The pause after it
  // again falls before the slow press, so the recorder is still idle in the screenshot.
  ASSERT_TRUE(process->waitForLine("E2E movie format 640x480 about two seconds true", 40)) << process->transcript();
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  auto recorderScreen = e2e::captureScreen();
  ASSERT_TRUE(recorderScreen);
  EXPECT_TRUE(e2e::savePNG(*recorderScreen, keptScreenshot("recorder-screen.png")));
  // The time strip of the idle recorder.
  EXPECT_GT(pixelsLike(*recorderScreen, 58, 58, 58), 300u * 30u);
  // The remaining press and the clip need no help from the test; waiting here also makes sure the
  // program ends normally after being watched.
  EXPECT_EQ(process->waitForExit(60), 0) << process->transcript();
}

}  // namespace

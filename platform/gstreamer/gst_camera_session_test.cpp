// The camera on real pipelines, with a test picture for the camera and a test tone for
// the microphone: frames arrive on the main run loop, a frame encodes to a picture of its
// size, a movie is whole and as long as it was let run, a camera that fails is reported,
// and media files are described by what they hold.
#include "platform/gstreamer/gst_camera_session.hpp"
#include "platform/foundation/scoped_environment_testing.hpp"
#include "platform/gstreamer/gst_media_description.hpp"
#include "platform/gstreamer/gst_test_support.hpp"
#include "platform/headless/headless_run_loop.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using twk::testing::ScopedEnvironment;

namespace {

using twk::testing::makeToneFile;

class GstCameraTest : public testing::Test {
 protected:
  void SetUp() override {
    gst_init(nullptr, nullptr);
    loop = twk::HeadlessRunLoop::install();
    std::filesystem::create_directories(folder);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  std::string path(const std::string& name) const { return (folder / name).string(); }

  // The session's frames and its end, as the main run loop receives them.
  struct Seen {
    int frames = 0;
    bool ended = false;
    std::optional<std::string> failure;
  };
  twk::GstCameraSession::FrameHandler countFrames() {
    return [this](const std::shared_ptr<twk::GstCameraFrame>&) { ++seen.frames; };
  }
  twk::GstCameraSession::EndHandler noteEnd() {
    return [this](const std::optional<std::string>& failure) {
      seen.ended = true;
      seen.failure = failure;
    };
  }

  std::filesystem::path folder = std::filesystem::temp_directory_path() / ("twk-camera-" + std::to_string(getpid()));
  std::shared_ptr<twk::HeadlessRunLoop> loop;
  ScopedEnvironment camera{
      "TANWICK_CAMERA_SOURCE",
      "videotestsrc is-live=true ! capsfilter caps=video/x-raw,width=320,height=180,framerate=30/1"};
  ScopedEnvironment microphone{"TANWICK_AUDIO_SOURCE", "audiotestsrc is-live=true"};
  Seen seen;
};

TEST_F(GstCameraTest, PreviewFramesEncodeToPicturesOfTheirSize) {
  EXPECT_TRUE(twk::cameraIsAvailable());
  auto session = twk::GstCameraSession::preview(countFrames(), noteEnd());
  ASSERT_TRUE(session) << session.error().description;
  ASSERT_TRUE(loop->runUntil([&] { return seen.frames >= 3; }));
  auto frame = session.value()->lastFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->size(), (twk::Size{320, 180}));
  EXPECT_EQ(frame->stride(), 320 * 4);

  const std::pair<std::string, twk::CaptureResult<Bytes>> encodings[] = {{"photo.jpg", frame->jpegData(0.5)},
                                                                         {"photo.png", frame->pngData()}};
  for (const auto& [name, data] : encodings) {
    ASSERT_TRUE(data) << name << ": " << data.error().description;
    std::ofstream(path(name), std::ios::binary)
        .write(reinterpret_cast<const char*>(data.value().data()), static_cast<std::streamsize>(data.value().size()));
    auto described = twk::describeMediaFile(path(name));
    ASSERT_TRUE(described) << name << ": " << described.error().description;
    EXPECT_EQ(described->videoSize, (twk::Size{320, 180})) << name;
  }
  // A smaller quality makes a smaller file of the same picture.
  EXPECT_LT(frame->jpegData(0.1).value().size(), frame->jpegData(0.9).value().size());
  EXPECT_FALSE(seen.ended);
}

TEST_F(GstCameraTest, MovieIsWholeAndLastsAsLongAsItRanWithSoundOnlyWhenAsked) {
  const auto format = twk::movieFormat();
  ASSERT_TRUE(format);
  EXPECT_EQ(format->extension, "mp4");
  EXPECT_EQ(format->mimeType, "video/mp4");
  for (bool withSound : {true, false}) {
    seen = {};
    const std::string movie = path(withSound ? "sound.mp4" : "silent.mp4");
    auto session = twk::GstCameraSession::record(movie, *format, withSound, countFrames(), noteEnd());
    ASSERT_TRUE(session) << session.error().description;
    // The live test picture gives 30 frames a second; the preview may skip some of them.
    ASSERT_TRUE(loop->runUntil([&] { return seen.frames >= 30; }, 10));
    session.value()->finish();
    ASSERT_TRUE(loop->runUntil([&] { return seen.ended; }, 10));
    EXPECT_EQ(seen.failure, std::nullopt);

    auto described = twk::describeMediaFile(movie);
    ASSERT_TRUE(described) << described.error().description;
    EXPECT_EQ(described->videoSize, (twk::Size{320, 180}));
    EXPECT_GT(described->duration, 0.9);
    EXPECT_LT(described->duration, 3.0);
    EXPECT_EQ(described->audioBitrate.has_value(), withSound) << movie;
  }
}

TEST_F(GstCameraTest, CameraFailingMidMovieEndsTheSessionWithTheReason) {
  ScopedEnvironment failing{"TANWICK_CAMERA_SOURCE", "videotestsrc is-live=true ! identity error-after=10"};
  auto session =
      twk::GstCameraSession::record(path("broken.mp4"), *twk::movieFormat(), false, countFrames(), noteEnd());
  ASSERT_TRUE(session) << session.error().description;
  ASSERT_TRUE(loop->runUntil([&] { return seen.ended; }, 10));
  ASSERT_TRUE(seen.failure.has_value());
  EXPECT_FALSE(seen.failure->empty());
  EXPECT_GT(seen.frames, 0);
}

TEST_F(GstCameraTest, CameraThatCannotDeliverIsReported) {
  {
    ScopedEnvironment broken{"TANWICK_CAMERA_SOURCE", "no-such-element"};
    auto session = twk::GstCameraSession::preview(countFrames(), noteEnd());
    ASSERT_FALSE(session);
    EXPECT_NE(session.error().description.find("TANWICK_CAMERA_SOURCE"), std::string::npos);
  }
  // A device that fails once running: a Video4Linux source on a node that is no camera.
  ScopedEnvironment failing{"TANWICK_CAMERA_SOURCE", "v4l2src device=/dev/null"};
  auto session = twk::GstCameraSession::preview(countFrames(), noteEnd());
  // Refused at the start, or ended with the reason soon after.
  const bool reported = !session ? !session.error().description.empty()
                                 : loop->runUntil([&] { return seen.ended; }, 10) && seen.failure.has_value();
  EXPECT_TRUE(reported);
  EXPECT_EQ(seen.frames, 0);
}

TEST_F(GstCameraTest, MediaFilesAreDescribedByWhatTheyHold) {
  ASSERT_TRUE(makeToneFile(path("tone.wav")));
  auto tone = twk::describeMediaFile(path("tone.wav"));
  ASSERT_TRUE(tone) << tone.error().description;
  EXPECT_NEAR(tone->duration, 1.5, 0.01);
  EXPECT_EQ(tone->videoSize, std::nullopt);
  EXPECT_EQ(tone->audioBitrate, 44100u * 16u);

  std::ofstream(path("text.wav")) << "not a sound at all";
  std::filesystem::copy_file(path("tone.wav"), path("cut.wav"));
  std::filesystem::resize_file(path("cut.wav"), 20);
  for (const char* name : {"missing.wav", "text.wav", "cut.wav"}) {
    EXPECT_FALSE(twk::describeMediaFile(path(name))) << name;
  }
}

}  // namespace

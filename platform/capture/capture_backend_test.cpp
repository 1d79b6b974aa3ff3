#include "platform/capture/capture_backend.hpp"

#include "platform/headless/headless_capture_backend.hpp"
#include "platform/headless/headless_run_loop.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace twk {
namespace {

// Death tests fork; with threads about, the child starts the test program over.
class CaptureBackendDeathTest : public testing::Test {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    loop_ = HeadlessRunLoop::install();
    backend_ = HeadlessCaptureBackend::install();
  }
  void TearDown() override { setCaptureBackend(nullptr); }

  std::shared_ptr<HeadlessRunLoop> loop_;
  std::shared_ptr<HeadlessCaptureBackend> backend_;
};

TEST_F(CaptureBackendDeathTest, TheBackendIsMainThreadWorkAndReadingAMediaFileAnyThreads) {
  backend_->addMediaFile("/clip.mp4", {2.5, Size{320, 240}, std::nullopt});
  std::optional<double> duration;
  std::thread([&] {
    if (auto media = describeMedia("/clip.mp4")) duration = media->duration;
  }).join();
  EXPECT_EQ(duration, 2.5);
  EXPECT_DEATH(std::thread([] { captureBackend(); }).join(), "main-thread work called on another thread");
  EXPECT_TRUE(captureBackend().isCameraAvailable());
}

}  // namespace
}  // namespace twk

/*
 * Tests here drive the capture plug-in the way a page does: send() delivers one command by service
 * and action name, and answers() reads back what came out. send() returns only after the
 * background queue and then the run loop have gone idle, so a test can look at the answers at
 * once. The plug-ins write below one temporary directory, and both are given the same set of
 * paths.
 */
#pragma once
// What the capture service's unit tests share: a host with the capture and file
// plug-ins on a container in a temporary directory, the headless capture, media and
// page-UI backends, and readers for the answers that reach the page.
#include "host/testing/test_host.hpp"
#include "platform/foundation/background_queue.hpp"
#include "platform/foundation/log.hpp"
#include "platform/headless/headless_capture_backend.hpp"
#include "platform/headless/headless_media_backend.hpp"
#include "platform/headless/headless_run_loop.hpp"
#include "platform/headless/headless_web_backend.hpp"
#include "plugins/capture/capture.hpp"
#include "plugins/file/file_plugin.hpp"
#include "plugins/file/file_test_support.hpp"

#include <gtest/gtest.h>

#include <filesystem>

class CaptureTest : public testing::Test {
 protected:
  // The headless pieces are installed before the host and the plug-ins are built, so whatever
  // those look up while starting finds the headless versions.
  void SetUp() override {
    loop = twk::HeadlessRunLoop::install();
    capture = twk::HeadlessCaptureBackend::install();
    media = twk::HeadlessMediaBackend::install();
    presenter = twk::HeadlessWebUIPresenter::install();
    std::filesystem::create_directories(temp / "container/tmp");
    std::filesystem::create_directories(temp / "App/www");
    directories = TWKFileDirectories::inContainer(temp / "container", temp / "App");
    directories.pictures = temp / "Pictures";
    host = std::make_unique<TWKTestHost>();
    host->addPlugin<TWKFile>("File", directories);
    plugin = host->addPlugin<TWKCapture>("Capture", directories);
  }
  // Runs what is still queued while the host and the plug-in exist; the members are destroyed only
  // after this.
  void TearDown() override { loop->runUntilIdle(); }

  void send(const std::string& action, const Json& arguments, const std::string& callbackId = "Capture1") {
    EXPECT_TRUE(host->send(Json::array({callbackId, "Capture", action, arguments}))) << action;
    // The queue goes first because background work may hand its result to the run loop, which then
    // delivers it.
    twk::BackgroundQueue::shared().waitUntilIdle();
    loop->runUntilIdle();
  }

  // The answers that reached the page since the last call.
  std::vector<TWKPageCallback> answers() {
    std::vector<TWKPageCallback> result;
    const auto callbacks = host->callbacks();
    // With two answers already read and three on record, only index 2 is returned and `seen`
    // becomes 3.
    for (size_t i = seen; i < callbacks.size(); ++i) result.push_back(callbacks[i]);
    seen = callbacks.size();
    return result;
  }

  static TWKPageCallback failure(const std::string& callbackId, int status, int code) {
    return {callbackId, status, Json{{"code", code}}, false};
  }

  std::string temporary(const std::string& name) const { return directories.temporary + "/" + name; }

  // Declared first and so destroyed last: the directory outlives the host and plug-ins that use
  // it.
  twk::testing::TemporaryDirectory temp;
  std::shared_ptr<twk::HeadlessRunLoop> loop;
  std::shared_ptr<twk::HeadlessCaptureBackend> capture;
  std::shared_ptr<twk::HeadlessMediaBackend> media;
  std::shared_ptr<twk::HeadlessWebUIPresenter> presenter;
  TWKFileDirectories directories;
  std::unique_ptr<TWKTestHost> host;
  std::shared_ptr<TWKCapture> plugin;
  twk::LogCapture log;
  size_t seen = 0;
};

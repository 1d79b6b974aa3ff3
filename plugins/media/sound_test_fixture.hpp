#pragma once
// What the media service's unit tests share: a host with the media and file plug-ins
// on a container and a bundle in a temporary directory, the headless media backend,
// and readers for the status messages that reach the page.
#include "host/testing/test_host.hpp"
#include "platform/foundation/log.hpp"
#include "platform/headless/headless_media_backend.hpp"
#include "platform/headless/headless_run_loop.hpp"
#include "plugins/file/file_plugin.hpp"
#include "plugins/file/file_test_support.hpp"
#include "plugins/media/sound.hpp"

#include <gtest/gtest.h>

#include <filesystem>

// One status message as the page reads it.
struct MediaStatus {
  std::string id;
  int type = 0;
  Json value;
  bool operator==(const MediaStatus&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const MediaStatus& status) {
  return out << "{" << status.id << ", " << status.type << ", " << status.value.dump() << "}";
}

class SoundTest : public testing::Test {
 protected:
  void SetUp() override {
    loop = twk::HeadlessRunLoop::install();
    backend = twk::HeadlessMediaBackend::install();
    std::filesystem::create_directories(temp / "container/Documents");
    std::filesystem::create_directories(temp / "container/tmp");
    std::filesystem::create_directories(temp / "App/www/sounds");
    directories = TWKFileDirectories::inContainer(temp / "container", temp / "App");
    host = std::make_unique<TWKTestHost>();
    host->viewController()->setBundleDirectory(directories.bundle);
    host->viewController()->setWwwFolderName("www");
  }
  void TearDown() override { loop->runUntilIdle(); }

  // The plug-ins, the media one with its status channel open unless `channel` is false.
  void start(const Json& settings = Json::object(), bool channel = true) {
    host->viewController()->setSettings(settings);
    host->addPlugin<TWKFile>("File", directories);
    sound = host->addPlugin<TWKSound>("Media", directories);
    if (channel) send("messageChannel", Json::array(), "Channel");
  }

  // A file at `path` that the backend plays for `duration` seconds.
  std::string audioFile(const std::string& path, double duration) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    twk::testing::writeFile(path, "RIFF");
    backend->addAudioFile(std::filesystem::path(path).lexically_normal().string(), duration);
    return path;
  }

  void send(const std::string& action, const Json& arguments, const std::string& callbackId = "Media") {
    EXPECT_TRUE(host->send(Json::array({callbackId, "Media", action, arguments}))) << action;
    loop->runUntilIdle();
  }

  // The status messages that came through the channel since the last call.
  std::vector<MediaStatus> statuses() {
    std::vector<MediaStatus> messages;
    const auto callbacks = host->callbacks();
    for (size_t i = seenCallbacks; i < callbacks.size(); ++i) {
      const auto& callback = callbacks[i];
      if (callback.callbackId != "Channel") continue;
      EXPECT_TRUE(callback.keepCallback);
      EXPECT_EQ(callback.message["action"], "status");
      const Json& status = callback.message["status"];
      messages.push_back({status["id"], status["msgType"], status["value"]});
    }
    seenCallbacks = callbacks.size();
    return messages;
  }

  // The answers to the action callbacks (not the channel) since the last call.
  std::vector<TWKPageCallback> answers() {
    std::vector<TWKPageCallback> result;
    const auto callbacks = host->callbacks();
    for (size_t i = seenAnswers; i < callbacks.size(); ++i) {
      if (callbacks[i].callbackId != "Channel") result.push_back(callbacks[i]);
    }
    seenAnswers = callbacks.size();
    return result;
  }

  static MediaStatus state(const std::string& id, int value) { return {id, 1, value}; }
  static MediaStatus duration(const std::string& id, double value) { return {id, 2, value}; }
  static MediaStatus position(const std::string& id, double value) { return {id, 3, value}; }
  static MediaStatus error(const std::string& id, unsigned code, const std::string& message) {
    return {id, 9, Json{{"code", code}, {"message", message}}};
  }

  twk::testing::TemporaryDirectory temp;
  std::shared_ptr<twk::HeadlessRunLoop> loop;
  std::shared_ptr<twk::HeadlessMediaBackend> backend;
  TWKFileDirectories directories;
  std::unique_ptr<TWKTestHost> host;
  std::shared_ptr<TWKSound> sound;
  twk::LogCapture log;
  size_t seenCallbacks = 0;
  size_t seenAnswers = 0;
};

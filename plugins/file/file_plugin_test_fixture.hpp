#pragma once
// A file plug-in over a temporary application container, with a recording command
// delegate, a headless run loop and the real background pool.
#include "platform/foundation/permission_store.hpp"
#include "platform/foundation/user_defaults.hpp"
#include "platform/headless/headless_run_loop.hpp"
#include "platform/headless/headless_web_backend.hpp"
#include "platform/photos/photo_library_access.hpp"
#include "plugins/file/file_plugin.hpp"
#include "plugins/file/file_test_support.hpp"

#include <gtest/gtest.h>

class FilePluginTest : public testing::Test {
 protected:
  void SetUp() override {
    loop = twk::HeadlessRunLoop::install();
    presenter = twk::HeadlessWebUIPresenter::install();
    twk::UserDefaults::setDataRoot(temp / "defaults");
    twk::UserDefaults::setApplicationIdentifier("org.tanwick.file-tests");
    openPermissionStore(temp / "permissions.sqlite");
    std::filesystem::create_directories(temp / "container/Documents");
    std::filesystem::create_directories(temp / "App/www");
    std::filesystem::create_directories(temp / "Pictures");
    directories = TWKFileDirectories::inContainer(temp / "container", temp / "App");
    directories.pictures = temp / "Pictures";
    container = directories.documents.substr(0, directories.documents.size() - std::string("/Documents").size());
  }

  void TearDown() override {
    twk::BackgroundQueue::shared().waitUntilIdle();
    loop->runUntilIdle();
    twk::UserDefaults::resetStandardUserDefaults();
    twk::PermissionStore::setCurrent(nullptr);
  }

  // Opens the person's answers kept in `file`, as a run of the program does.
  static void openPermissionStore(const std::filesystem::path& file) {
    twk::PermissionStore::setCurrent(std::make_shared<twk::PermissionStore>(file));
  }

  // As if the person had let the application read the photo library before.
  static void allowPhotoLibrary() {
    ASSERT_TRUE(twk::PermissionStore::current()->remember(twk::PermissionStore::kPhotoLibrary, true));
  }

  // A plug-in initialised with these settings (preference names in any case).
  std::shared_ptr<TWKFile> start(const Json& preferences = Json::object()) {
    // A new delegate starts with no answers, while `calls` keeps counting, so callback ids stay
    // distinct across restarts in one test.
    delegate = std::make_shared<twk::testing::RecordingCommandDelegate>();
    for (const auto& [key, value] : preferences.items()) {
      std::string lower = key;
      // The cast to unsigned char matters: `std::tolower` is undefined for negative values, which
      // a plain char can hold.
      for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      delegate->mutableSettings()[lower] = value;
    }
    plugin = std::make_shared<TWKFile>(directories);
    // The delegate carries the settings, so it is filled and attached before `pluginInitialize`.
    plugin->setCommandDelegate(delegate);
    plugin->pluginInitialize();
    return plugin;
  }

  // Runs a page action and returns its one answer; fails the test when there is no
  // answer or more than one.
  TWKPluginResult::Ptr run(const std::string& action, Json arguments = Json::array()) {
    if (!plugin) start();
    // Also the index of the coming answer: with two answers recorded, the new one is `answers[2]`
    // and the total must become three.
    const size_t before = delegate->count();
    const auto* method = plugin->actions().find(action);
    EXPECT_NE(method, nullptr) << action;
    if (!method) return nullptr;
    (*method)(*plugin, TWKInvokedUrlCommand(std::move(arguments), "File" + std::to_string(++calls), "File", action));
    const bool answered = loop->runUntil([&] { return delegate->count() > before; });
    EXPECT_TRUE(answered) << action << " gave no answer";
    // A surplus answer could still be in the pool or waiting on the loop, so both are emptied
    // before counting.
    twk::BackgroundQueue::shared().waitUntilIdle();
    loop->runUntilIdle();
    const auto answers = delegate->answers();
    EXPECT_EQ(answers.size(), before + 1) << action << " answered more than once";
    if (answers.size() <= before) return nullptr;
    EXPECT_EQ(answers[before].callbackId, std::optional<std::string>("File" + std::to_string(calls)));
    return answers[before].result;
  }

  static std::string url(const std::string& fileSystem, const std::string& fullPath) {
    return "twkfile://localhost/" + fileSystem + fullPath;
  }
  std::string documents(const std::string& relative) const { return directories.documents + "/" + relative; }

  twk::testing::TemporaryDirectory temp;
  std::shared_ptr<twk::HeadlessRunLoop> loop;
  std::shared_ptr<twk::HeadlessWebUIPresenter> presenter;
  TWKFileDirectories directories;
  std::string container;
  std::shared_ptr<twk::testing::RecordingCommandDelegate> delegate;
  std::shared_ptr<TWKFile> plugin;
  int calls = 0;
};

inline void expectAnswer(const TWKPluginResult::Ptr& result, unsigned status, const std::optional<Json>& message) {
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status(), status);
  EXPECT_EQ(result->message(), message) << (result->message() ? result->message()->dump() : "no message");
}

inline const Json& okMessage(const TWKPluginResult::Ptr& result) {
  // Static because the function returns a reference, which must stay valid when there is no result
  // or no message.
  static const Json none;
  if (!result) return none;
  EXPECT_EQ(result->status(), TWKCommandStatusOK) << (result->message() ? result->message()->dump() : "");
  return result->message() ? *result->message() : none;
}

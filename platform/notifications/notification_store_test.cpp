#include "platform/notifications/notification_store.hpp"
#include "platform/foundation/descriptor_limit_testing.hpp"

#include "platform/foundation/log.hpp"
#include "platform/foundation/sqlite_database.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

namespace twk {
namespace {

std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool anyLineContains(const LogCapture& capture, const std::string& part) {
  for (const auto& line : capture.lines()) {
    if (line.find(part) != std::string::npos) return true;
  }
  return false;
}

PendingNotification pendingEntry(const std::string& identifier) {
  NotificationRequest request;
  request.identifier = identifier;
  request.content.title = "Title " + identifier;
  request.content.userInfo = {{"id", std::stoi(identifier)}};
  request.trigger = TimeIntervalTrigger{60, false};
  return {request, 1000.0};
}

std::vector<std::string> pendingIdentifiers(NotificationStore& store) {
  std::vector<std::string> ids;
  for (const auto& entry : store.pending()) ids.push_back(entry.request.identifier);
  return ids;
}

// Holds a condition that stops the store's file from being opened until it ends.
using Obstacle = std::function<std::function<void()>(const std::filesystem::path& file)>;

class NotificationStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("twk-store-" + std::to_string(getpid()) + "-" +
                                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path file() const { return dir_ / "notifications.db"; }

  // A store holding one of everything a run keeps.
  void fill() {
    NotificationStore store(file());
    ASSERT_TRUE(store.putPending(pendingEntry("7")));
    ASSERT_TRUE(store.setCategories({{"GENERAL", {}, NotificationCategoryOptionCustomDismissAction}}));
    ASSERT_TRUE(store.setSetting("authorization", "granted"));
    ASSERT_TRUE(store.setSetting("badge", "3"));
  }

  void expectFilled(NotificationStore& store) {
    EXPECT_EQ(pendingIdentifiers(store), std::vector<std::string>{"7"});
    ASSERT_EQ(store.categories().size(), 1u);
    EXPECT_EQ(store.categories()[0].identifier, "GENERAL");
    EXPECT_EQ(store.setting("authorization"), "granted");
    EXPECT_EQ(store.setting("badge"), "3");
  }

  std::filesystem::path dir_;
};

struct ObstacleCase {
  const char* name;
  Obstacle obstacle;
};

const ObstacleCase kObstacles[] = {
    {"another program holds the file locked",
     [](const std::filesystem::path& file) -> std::function<void()> {
       auto other = std::make_shared<SqliteDatabase>(file.string());
       EXPECT_EQ(other->execute("PRAGMA locking_mode = EXCLUSIVE"), 0);
       EXPECT_EQ(other->execute("BEGIN EXCLUSIVE"), 0);
       EXPECT_EQ(other->execute("INSERT INTO settings (key, value) VALUES ('other', 'program')"), 0);
       return [other] { other->execute("ROLLBACK"); };
     }},
    {"no file descriptor is left",
     [](const std::filesystem::path&) -> std::function<void()> {
       const rlimit saved = twk::testing::takeAllDescriptors();
       return [saved] { twk::testing::giveDescriptorsBack(saved); };
     }},
};

TEST_F(NotificationStoreTest, AHealthyFileThatCannotBeOpenedNowIsKeptForTheNextRun) {
  for (const auto& c : kObstacles) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    fill();
    const auto original = readFile(file());
    {
      LogCapture capture;
      auto release = c.obstacle(file());
      auto store = std::make_unique<NotificationStore>(file());
      // The run goes on in memory.
      const bool written = store->putPending(pendingEntry("8")).ok();
      const bool outlasts = store->outlastsTheRun();
      const auto pending = pendingIdentifiers(*store);
      release();
      EXPECT_TRUE(written);
      EXPECT_EQ(pending, std::vector<std::string>{"8"});
      EXPECT_FALSE(outlasts);
      EXPECT_TRUE(anyLineContains(capture, "Notifications: cannot open " + file().string()));
      EXPECT_FALSE(anyLineContains(capture, "moved it aside"));
    }
    std::filesystem::path aside = file();
    aside += ".corrupt";
    EXPECT_FALSE(std::filesystem::exists(aside));
    EXPECT_TRUE(readFile(file()) == original) << "the healthy file was replaced";
    NotificationStore nextRun(file());
    expectFilled(nextRun);
    EXPECT_TRUE(nextRun.outlastsTheRun());
  }
}

TEST_F(NotificationStoreTest, OnlyAReallyDamagedFileIsMovedAside) {
  fill();
  std::string content = readFile(file());
  // Past the header page, every page is noise.
  for (size_t i = 4096; i < content.size(); i += 3) content[i] = static_cast<char>(i * 31);
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {{"not a database", "these are someone's bytes, not a database of notifications"},
               {"damaged pages", content}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    std::ofstream(file(), std::ios::binary) << c.bytes;
    LogCapture capture;
    NotificationStore store(file());
    std::filesystem::path aside = file();
    aside += ".corrupt";
    EXPECT_TRUE(readFile(aside) == c.bytes) << "the damaged bytes were not kept";
    EXPECT_TRUE(anyLineContains(capture, "moved it aside to " + aside.string()));
    EXPECT_TRUE(store.pending().empty());
    ASSERT_TRUE(store.putPending(pendingEntry("9")));
    NotificationStore nextRun(file());
    EXPECT_EQ(pendingIdentifiers(nextRun), std::vector<std::string>{"9"});
  }
}

}  // namespace
}  // namespace twk

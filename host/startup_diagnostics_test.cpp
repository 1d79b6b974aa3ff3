/*
 * Covers the startup log lines and the clearing of the temporary folder. The log tests capture
 * what one call writes and compare whole lines. The folder tests work on real files, and a helper
 * makes one folder refuse removals so that the failure path can be seen.
 */
#include "host/startup_diagnostics.hpp"

#include "host/temporary_folder.hpp"
#include "platform/foundation/bundle_testing.hpp"
#include "platform/foundation/log.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

TEST(StartupDiagnostics, TheBannerCarriesVersion611) {
  twk::LogCapture capture;
  printVersion();
  EXPECT_EQ(capture.lines(), std::vector<std::string>{"Ostran Tanwick native platform version 6.1.1 is starting."});
}

TEST(StartupDiagnostics, MultitaskingLine) {
  // The last row shows that the string "1" is not taken as a number, so the application still
  // counts as multitasking.
  const struct {
    bool device;
    Json info;
    const char* line;
  } cases[] = {
      {true, Json::object(), "Multi-tasking -> Device: YES, App: YES"},
      {false, Json::object(), "Multi-tasking -> Device: NO, App: YES"},
      {true, Json{{"UIApplicationExitsOnSuspend", 1}}, "Multi-tasking -> Device: YES, App: NO"},
      {true, Json{{"UIApplicationExitsOnSuspend", true}}, "Multi-tasking -> Device: YES, App: NO"},
      {true, Json{{"UIApplicationExitsOnSuspend", 0}}, "Multi-tasking -> Device: YES, App: YES"},
      {true, Json{{"UIApplicationExitsOnSuspend", "1"}}, "Multi-tasking -> Device: YES, App: YES"},
  };
  for (const auto& c : cases) {
    twk::LogCapture capture;
    twk::Device device;
    device.multitaskingSupported = c.device;
    printMultitaskingInfo(device, c.info);
    EXPECT_EQ(capture.lines(), std::vector<std::string>{c.line}) << c.info.dump();
  }
}

TEST(StartupDiagnostics, OnlySystemsBelow8AreWarned) {
  // "8" must equal "8.0", and "10.0" must rank above it although it sorts lower as text.
  for (const char* version : {"8.0", "8", "17.4", "10.0"}) {
    twk::LogCapture capture;
    printPlatformVersionWarning(version);
    EXPECT_TRUE(capture.lines().empty()) << version;
  }
  twk::LogCapture capture;
  printPlatformVersionWarning("7.1.2");
  EXPECT_EQ(capture.lines(), std::vector<std::string>{"CRITICAL: For Tanwick 4.0.0 and above, you will need to "
                                                      "upgrade to at least iOS 8.0 or greater. Your current version "
                                                      "of iOS is 7.1.2."});
}

namespace {

// Makes removing entries inside `folder` fail: immutable for root, read-only otherwise.
class Undeletable {
 public:
  explicit Undeletable(std::string folder) : folder_(std::move(folder)) {
    // Root is not held back by permission bits, so chmod would not make a removal fail; the
    // immutable flag does.
    if (geteuid() == 0) {
      int fd = open(folder_.c_str(), O_RDONLY | O_DIRECTORY);
      int flags = 0;
      if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
        // Added to the flags just read, so that the folder's other flags are kept.
        flags |= FS_IMMUTABLE_FL;
        immutable_ = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
      }
      if (fd >= 0) close(fd);
      // Setting the flag can fail, for example on a file system without it; the test is then
      // skipped.
      works_ = immutable_;
    } else {
      // Removing an entry needs write permission on the folder that holds it, which 0555 takes
      // away.
      works_ = chmod(folder_.c_str(), 0555) == 0;
    }
  }
  // Undoes the lock so that the temporary directory can be deleted afterwards.
  ~Undeletable() {
    if (immutable_) {
      int fd = open(folder_.c_str(), O_RDONLY | O_DIRECTORY);
      int flags = 0;
      if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
        flags &= ~FS_IMMUTABLE_FL;
        ioctl(fd, FS_IOC_SETFLAGS, &flags);
      }
      if (fd >= 0) close(fd);
    } else {
      chmod(folder_.c_str(), 0755);
    }
  }
  bool works() const { return works_; }

 private:
  std::string folder_;
  bool immutable_ = false;
  bool works_ = false;
};

}  // namespace

TEST(TemporaryFolder, EmptiesTheFolderAndKeepsIt) {
  twk::TemporaryDirectory dir;
  dir.write("tmp/a.txt", "a");
  dir.write("tmp/sub/deeper/b.txt", "b");
  dir.write("tmp/.hidden", "c");
  twk::LogCapture capture;
  clearTemporaryFolder(dir.pathOf("tmp"));
  EXPECT_TRUE(std::filesystem::is_directory(dir.pathOf("tmp")));
  EXPECT_TRUE(std::filesystem::is_empty(dir.pathOf("tmp")));
  EXPECT_TRUE(capture.lines().empty());

  // A folder that does not exist is passed over without a log line.
  clearTemporaryFolder(dir.pathOf("no-such-folder"));
  EXPECT_TRUE(capture.lines().empty());
}

TEST(TemporaryFolder, AnEntryThatCannotBeRemovedIsLoggedAndSkipped) {
  twk::TemporaryDirectory dir;
  dir.write("tmp/a.txt", "a");
  dir.write("tmp/locked/kept.txt", "k");
  dir.write("tmp/z.txt", "z");
  // Declared after `dir`, so it is destroyed first and unlocks the folder before the directory is
  // cleaned up.
  Undeletable lock(dir.pathOf("tmp/locked"));
  if (!lock.works()) GTEST_SKIP() << "this file system cannot refuse a removal";
  twk::LogCapture capture;
  clearTemporaryFolder(dir.pathOf("tmp"));

  EXPECT_FALSE(std::filesystem::exists(dir.pathOf("tmp/a.txt")));
  EXPECT_FALSE(std::filesystem::exists(dir.pathOf("tmp/z.txt")));
  EXPECT_TRUE(std::filesystem::exists(dir.pathOf("tmp/locked/kept.txt")));
  const auto lines = capture.lines();
  // One line for the folder that could not be removed, then one for the file inside it, which is
  // tried on its own.
  ASSERT_EQ(lines.size(), 2u);
  // rfind from position 0 can only match at the start, so this is a prefix test; the system's
  // error text after it is left open.
  EXPECT_EQ(lines[0].rfind("Failed to delete: " + dir.pathOf("tmp/locked") + " (error: ", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1].rfind("Failed to delete: " + dir.pathOf("tmp/locked/kept.txt") + " (error: ", 0), 0u) << lines[1];
}

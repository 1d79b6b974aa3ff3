#include "host/temporary_folder.hpp"

#include "platform/foundation/bundle_testing.hpp"
#include "platform/foundation/log.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string contentOf(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Links in the temporary folder lead to the user's files: the folder is emptied and
// every one of those files stays.
TEST(TemporaryFolderLinks, LinksGoAsLinksAndWhatTheyPointToStays) {
  twk::TemporaryDirectory dir;
  const std::string outside = dir.pathOf("home");
  dir.write("home/keep.txt", "the user's");
  dir.write("home/folder/deep.txt", "deeper");
  dir.write("home/file.txt", "a file of the user's");
  dir.write("tmp/nested/a/b/c.txt", "c");
  dir.write("tmp/plain.txt", "p");
  fs::create_directory_symlink(outside, dir.pathOf("tmp/to-home"));
  fs::create_directory_symlink("../home/folder", dir.pathOf("tmp/relative-to-folder"));
  fs::create_symlink(outside + "/file.txt", dir.pathOf("tmp/to-file"));
  fs::create_directory_symlink(outside, dir.pathOf("tmp/nested/a/up"));
  fs::create_symlink(dir.pathOf("nowhere"), dir.pathOf("tmp/dangling"));
  ASSERT_EQ(::mkfifo(dir.pathOf("tmp/nested/pipe").c_str(), 0600), 0);

  twk::LogCapture log;
  clearTemporaryFolder(dir.pathOf("tmp") + "/");

  EXPECT_TRUE(fs::is_directory(dir.pathOf("tmp")));
  EXPECT_TRUE(fs::is_empty(dir.pathOf("tmp")));
  EXPECT_TRUE(log.lines().empty());
  EXPECT_EQ(contentOf(outside + "/keep.txt"), "the user's");
  EXPECT_EQ(contentOf(outside + "/folder/deep.txt"), "deeper");
  EXPECT_EQ(contentOf(outside + "/file.txt"), "a file of the user's");
  EXPECT_EQ(std::distance(fs::recursive_directory_iterator(outside), fs::recursive_directory_iterator()), 4);
}

TEST(TemporaryFolderLinks, ATemporaryFolderThatIsALinkIsLeftAlone) {
  twk::TemporaryDirectory dir;
  dir.write("home/keep.txt", "the user's");
  fs::create_directory_symlink(dir.pathOf("home"), dir.pathOf("tmp"));

  twk::LogCapture log;
  clearTemporaryFolder(dir.pathOf("tmp") + "/");

  EXPECT_EQ(contentOf(dir.pathOf("home/keep.txt")), "the user's");
  EXPECT_TRUE(fs::is_symlink(dir.pathOf("tmp")));
  EXPECT_TRUE(log.contains("The temporary folder " + dir.pathOf("tmp") + " is a symbolic link: it is left as it is"));
}

// Deeper than a path can name and than a process may hold folders open.
TEST(TemporaryFolderLinks, FoldersNestedThousandsDeepAreEmptied) {
  twk::TemporaryDirectory dir;
  fs::create_directories(dir.pathOf("tmp"));
  int folder = ::open(dir.pathOf("tmp").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(folder, 0);
  for (int depth = 0; depth < 3000; ++depth) {
    ASSERT_EQ(::mkdirat(folder, "d", 0700), 0);
    const int child = ::openat(folder, "d", O_RDONLY | O_DIRECTORY);
    ::close(folder);
    ASSERT_GE(child, 0);
    folder = child;
  }
  const int file = ::openat(folder, "bottom.txt", O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(file, 0);
  ::close(file);
  ::close(folder);

  twk::LogCapture log;
  clearTemporaryFolder(dir.pathOf("tmp"));

  EXPECT_TRUE(fs::is_empty(dir.pathOf("tmp")));
  EXPECT_TRUE(log.lines().empty()) << log.lines().front();
}

}  // namespace

/*
 * Tests the file manager, the file handle, the atomic writer and the errno mapping against a real
 * directory under /tmp. Apart from the mapping test, which needs no disk, they prepare items with
 * the standard library, act through the class under test, and look at the disk again with the
 * standard library.
 */
#include "platform/foundation/file_manager.hpp"
#include "platform/foundation/file_manager_atomic_writer.hpp"
#include "platform/foundation/file_manager_handle.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Gives each test a fresh directory and removes it with its contents afterwards. The helpers take
// names relative to that directory and do not use the manager, so a fault in the manager cannot
// hide itself in the checks.
class FileManagerTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/twk-fm-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root = pattern;
  }
  void TearDown() override { fs::remove_all(root); }

  std::string at(const std::string& relative) const { return root + "/" + relative; }
  void write(const std::string& relative, const std::string& content) const {
    std::ofstream(at(relative), std::ios::binary) << content;
  }
  // A file that cannot be opened gives an empty string, just as an empty file does, so the tests
  // compare with content that is not empty.
  std::string read(const std::string& relative) const {
    std::ifstream in(at(relative), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // The iterator also lists hidden names, so a temporary file left behind shows up here. Sorting
  // is needed because the disk gives the names in no fixed order.
  std::vector<std::string> names(const std::string& relative = "") const {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(relative.empty() ? root : at(relative))) {
      found.push_back(entry.path().filename().string());
    }
    std::sort(found.begin(), found.end());
    return found;
  }

  twk::FileManager& manager = twk::FileManager::defaultManager();
  std::string root;
};

// ENOENT and EIO are listed with both accesses because their numbers depend on it: 4 against 260
// and 512 against 256.
TEST(FileErrorFromErrno, MapsToThePlatformNumbersByAccess) {
  struct Case {
    int errnoValue;
    twk::FileAccess access;
    int code;
  } cases[] = {
      {ENOENT, twk::FileAccess::Writing, 4},    {ENOENT, twk::FileAccess::Reading, 260},
      {ENOTDIR, twk::FileAccess::Reading, 260}, {EACCES, twk::FileAccess::Writing, 513},
      {EROFS, twk::FileAccess::Writing, 513},   {ENOSPC, twk::FileAccess::Writing, 640},
      {EDQUOT, twk::FileAccess::Writing, 640},  {EFBIG, twk::FileAccess::Reading, 263},
      {EIO, twk::FileAccess::Reading, 256},     {EIO, twk::FileAccess::Writing, 512},
      {EEXIST, twk::FileAccess::Writing, 516},
  };
  for (const auto& c : cases) {
    const auto error = twk::fileErrorFromErrno(c.errnoValue, c.access, "/x/y");
    EXPECT_EQ(error.code, c.code) << c.errnoValue;
    EXPECT_NE(error.description.find("/x/y"), std::string::npos);
  }
}

TEST_F(FileManagerTest, RemovingATreeRemovesLinksButNeverWhatTheyPointAt) {
  fs::create_directories(at("outside/deep"));
  write("outside/keep.txt", "keep");
  write("outside/deep/keep2.txt", "keep");
  fs::create_directories(at("tree/sub"));
  write("tree/sub/a.txt", "a");
  // One link leads to a directory and the other to a file, since a recursive removal could go
  // wrong on either: by walking into the first or by deleting the target of the second.
  fs::create_directory_symlink(at("outside"), at("tree/sub/dirlink"));
  fs::create_symlink(at("outside/keep.txt"), at("tree/filelink"));

  EXPECT_TRUE(manager.removeItemAtPath(at("tree")));

  EXPECT_FALSE(fs::exists(fs::symlink_status(at("tree"))));
  EXPECT_EQ(read("outside/keep.txt"), "keep");
  EXPECT_EQ(read("outside/deep/keep2.txt"), "keep");
}

TEST_F(FileManagerTest, RemovingALinkToADirectoryRemovesOnlyTheLink) {
  fs::create_directories(at("outside"));
  write("outside/keep.txt", "keep");
  fs::create_directory_symlink(at("outside"), at("link"));

  EXPECT_TRUE(manager.removeItemAtPath(at("link")));
  // symlink_status looks at the link itself. A plain exists check follows it, and would also pass
  // if the target had been removed and the link left dangling.
  EXPECT_FALSE(fs::exists(fs::symlink_status(at("link"))));
  EXPECT_EQ(read("outside/keep.txt"), "keep");
}

TEST_F(FileManagerTest, RemovingNothingReportsNoSuchFile) {
  auto result = manager.removeItemAtPath(at("missing"));
  ASSERT_FALSE(result);
  // Removing counts as writing, so a missing item gives 4 and not the reading number 260.
  EXPECT_EQ(result.error().code, twk::FileErrorNoSuchFile);
}

TEST_F(FileManagerTest, CopiesATreeWithItsLinksAsLinks) {
  fs::create_directories(at("src/sub"));
  write("src/sub/a.txt", "alpha");
  // The link text is relative, so the copy must carry it over unchanged to point at its own
  // "sub/a.txt" inside "dst".
  fs::create_symlink("sub/a.txt", at("src/link"));

  ASSERT_TRUE(manager.copyItemAtPath(at("src"), at("dst")));

  EXPECT_EQ(read("dst/sub/a.txt"), "alpha");
  EXPECT_TRUE(fs::is_symlink(at("dst/link")));
  EXPECT_EQ(fs::read_symlink(at("dst/link")), "sub/a.txt");
  EXPECT_EQ(read("src/sub/a.txt"), "alpha");
}

TEST_F(FileManagerTest, CopyOntoAnExistingItemFailsAndLeavesNoPartialCopy) {
  fs::create_directories(at("src"));
  write("src/a.txt", "new");
  // The destination is a file and the source a directory, so any merging or overwriting would show
  // in the content checked below.
  write("dst", "old");

  auto result = manager.copyItemAtPath(at("src"), at("dst"));
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().code, twk::FileErrorWriteFileExists);
  EXPECT_EQ(read("dst"), "old");
  // The listing would also show a hidden, half-built copy beside the destination.
  EXPECT_EQ(names(), (std::vector<std::string>{"dst", "src"}));
}

TEST_F(FileManagerTest, CopyIntoAMissingDirectoryReportsNoSuchFile) {
  write("a.txt", "a");
  auto result = manager.copyItemAtPath(at("a.txt"), at("nowhere/a.txt"));
  ASSERT_FALSE(result);
  // The source exists, so the failure comes from the destination's missing parent and carries the
  // writing number.
  EXPECT_EQ(result.error().code, twk::FileErrorNoSuchFile);
}

TEST_F(FileManagerTest, MoveReplacesAFileOrAnEmptyDirectoryButNotAFullOne) {
  write("a.txt", "new");
  write("b.txt", "old");
  ASSERT_TRUE(manager.moveItemAtPath(at("a.txt"), at("b.txt")));
  EXPECT_EQ(read("b.txt"), "new");
  EXPECT_FALSE(fs::exists(at("a.txt")));

  fs::create_directories(at("dir/inner"));
  fs::create_directories(at("empty"));
  // The directory takes the place of the empty one, so what was "dir/inner" is now "empty/inner".
  ASSERT_TRUE(manager.moveItemAtPath(at("dir"), at("empty")));
  EXPECT_TRUE(fs::is_directory(at("empty/inner")));

  fs::create_directories(at("other"));
  // With a file added next to "inner", the destination is no longer empty and the next move has to
  // be refused.
  write("empty/x", "x");
  auto result = manager.moveItemAtPath(at("other"), at("empty"));
  ASSERT_FALSE(result);
  EXPECT_EQ(read("empty/x"), "x");
}

TEST_F(FileManagerTest, AttributesTellKindSizeAndDate) {
  write("a.txt", "12345");
  fs::create_directories(at("d"));

  auto file = manager.attributesOfItemAtPath(at("a.txt"));
  ASSERT_TRUE(file);
  EXPECT_EQ(file->type, twk::FileAttributes::Type::Regular);
  EXPECT_EQ(file->size, 5u);
  ASSERT_TRUE(file->modificationDate);
  const auto age = std::chrono::system_clock::now() - *file->modificationDate;
  // The difference is taken without its sign, as the file's time stamp and the clock read here
  // need not agree exactly in either direction.
  EXPECT_LT(std::chrono::abs(age), std::chrono::minutes(5));

  auto directory = manager.attributesOfItemAtPath(at("d"));
  ASSERT_TRUE(directory);
  EXPECT_EQ(directory->type, twk::FileAttributes::Type::Directory);

  auto missing = manager.attributesOfItemAtPath(at("missing"));
  ASSERT_FALSE(missing);
  // Asking for attributes counts as reading, hence 260 here where removing a missing item gives 4.
  EXPECT_EQ(missing.error().code, twk::FileErrorReadNoSuchFile);
}

TEST_F(FileManagerTest, CreatesDirectoriesWithOrWithoutParents) {
  // "a" does not exist yet, so without intermediate directories there is nowhere to put "b".
  auto result = manager.createDirectoryAtPath(at("a/b"), false);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().code, twk::FileErrorNoSuchFile);

  EXPECT_TRUE(manager.createDirectoryAtPath(at("a/b"), true));
  EXPECT_TRUE(manager.createDirectoryAtPath(at("a/b"), true)) << "an existing directory is fine with parents";
  EXPECT_FALSE(manager.createDirectoryAtPath(at("a/b"), false)) << "but not without";

  write("file", "x");
  // What is tolerated with parents is an existing directory, not a file that has the name.
  EXPECT_FALSE(manager.createDirectoryAtPath(at("file"), true));
  EXPECT_FALSE(manager.createFileAtPath(at("file"))) << "an empty file is only made where nothing is";
}

TEST_F(FileManagerTest, BackupExclusionIsAnExtendedAttribute) {
  write("a.txt", "a");
  // This needs a file system under /tmp that keeps user extended attributes; on one that does not,
  // the test stops here.
  ASSERT_TRUE(manager.setExcludedFromBackup(at("a.txt"), true));
  EXPECT_EQ(manager.isExcludedFromBackup(at("a.txt")), std::optional<bool>(true));
  ASSERT_TRUE(manager.setExcludedFromBackup(at("a.txt"), false));
  // A cleared mark must read as a definite false; an empty optional, meaning no answer, would not
  // compare equal.
  EXPECT_EQ(manager.isExcludedFromBackup(at("a.txt")), std::optional<bool>(false));
  EXPECT_TRUE(manager.setExcludedFromBackup(at("a.txt"), false)) << "clearing twice is fine";
  EXPECT_FALSE(manager.setExcludedFromBackup(at("missing"), true));
}

TEST_F(FileManagerTest, APathWithANulByteNamesNothing) {
  write("a", "a");
  // Cut short at the NUL byte, this path would name the existing file "a", and each of the three
  // calls below would succeed on it.
  const std::string cut = at("a") + std::string(1, '\0') + "/../../x";
  EXPECT_FALSE(manager.fileExistsAtPath(cut));
  EXPECT_FALSE(manager.removeItemAtPath(cut));
  EXPECT_FALSE(twk::FileHandle::forReadingAtPath(cut));
  EXPECT_TRUE(fs::exists(at("a")));
}

TEST_F(FileManagerTest, FreeSpaceAndLinkResolution) {
  EXPECT_TRUE(manager.freeSpaceForPath(root));
  EXPECT_FALSE(manager.freeSpaceForPath(at("missing")));

  fs::create_directories(at("real/sub"));
  fs::create_directory_symlink(at("real"), at("link"));
  // "link" resolves to "real", "sub/../sub" comes down to "sub", and "new.txt", which does not
  // exist, is appended as written.
  const std::string resolved = manager.resolvingSymlinksInPath(at("link/sub/../sub/new.txt"));
  // The expected path starts from the canonical root because /tmp may itself be reached through a
  // link.
  EXPECT_EQ(resolved, fs::canonical(root).string() + "/real/sub/new.txt");
}

TEST_F(FileManagerTest, ReadingRangesOnlyFromRegularFiles) {
  write("a.txt", "abcdefg");
  auto file = twk::FileHandle::forReadingAtPath(at("a.txt"));
  ASSERT_TRUE(file);
  std::vector<std::uint8_t> buffer(10);
  // Three bytes from offset 2 of "abcdefg" are "cde"; the buffer's other seven bytes are not
  // offered to the call.
  auto got = file->readAt(2, std::span(buffer).first(3));
  ASSERT_TRUE(got);
  EXPECT_EQ(got.value(), 3u);
  EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + 3), "cde");
  // Offset 5 leaves only "f" and "g", although the buffer has room for ten bytes.
  got = file->readAt(5, buffer);
  EXPECT_EQ(got.value(), 2u) << "fewer at the end";
  // Starting past the end is a successful read of nothing, not a failure.
  EXPECT_EQ(file->readAt(100, buffer).value(), 0u);

  fs::create_directories(at("d"));
  EXPECT_FALSE(twk::FileHandle::forReadingAtPath(at("d")));
  ASSERT_EQ(::mkfifo(at("pipe").c_str(), 0600), 0);
  EXPECT_FALSE(twk::FileHandle::forReadingAtPath(at("pipe"))) << "a pipe is refused, without waiting for a writer";
  EXPECT_FALSE(twk::FileHandle::forReadingAtPath("/dev/zero"));
}

TEST_F(FileManagerTest, TruncatingCutsOrExtendsWithZeros) {
  write("a.txt", "0123456789");
  auto file = twk::FileHandle::forUpdatingAtPath(at("a.txt"));
  ASSERT_TRUE(file);
  EXPECT_TRUE(file->truncateAtOffset(4));
  EXPECT_EQ(read("a.txt"), "0123");
  EXPECT_TRUE(file->truncateAtOffset(6));
  // The length is given because the text holds NUL bytes; without it the string would stop after
  // "0123".
  EXPECT_EQ(read("a.txt"), std::string("0123\0\0", 6));
  // The value is above the largest off_t, so it is refused before the file is touched and the
  // length stays 6.
  EXPECT_FALSE(file->truncateAtOffset(~0ull)) << "beyond what a file can hold";
  EXPECT_EQ(file->length().value(), 6u);
  EXPECT_FALSE(twk::FileHandle::forUpdatingAtPath(at("missing")));
}

TEST_F(FileManagerTest, AtomicWriterReplacesOnCommitAndLeavesNothingOtherwise) {
  write("a.txt", "old");
  const std::string_view text = "new content";
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  {
    // This writer goes out of scope without a commit, so its destructor has to remove the hidden
    // file.
    auto writer = twk::AtomicFileWriter::toPath(at("a.txt"));
    ASSERT_TRUE(writer);
    ASSERT_TRUE(writer->write(bytes));
    EXPECT_EQ(read("a.txt"), "old") << "readers see the old content until the commit";
  }
  EXPECT_EQ(read("a.txt"), "old");
  EXPECT_EQ(names(), std::vector<std::string>{"a.txt"}) << "an abandoned write leaves nothing";

  auto writer = twk::AtomicFileWriter::toPath(at("a.txt"));
  ASSERT_TRUE(writer);
  ASSERT_TRUE(writer->write(bytes));
  ASSERT_TRUE(writer->commit());
  EXPECT_EQ(read("a.txt"), "new content");
  // The writer is still alive here: the rename has already taken the hidden file's name away, so
  // none may be listed.
  EXPECT_EQ(names(), std::vector<std::string>{"a.txt"});

  // The temporary file goes in the target's own directory, so a missing directory is reported at
  // once, before anything is written.
  EXPECT_FALSE(twk::AtomicFileWriter::toPath(at("missing/a.txt")));
}

}  // namespace

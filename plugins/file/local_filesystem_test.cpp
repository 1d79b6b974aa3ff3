/*
 * Runs TWKLocalFilesystem against real directories and checks both the JSON it answers and what
 * ends up on disk. The fixture mounts one filesystem named "persistent" one level below a
 * temporary directory, so tests can look just outside the mount for files that should not be
 * there. Requests go in as URLs built by url(). Results then pass through expectError, which wants
 * a status and a numeric code, or okMessage, which wants OK and hands back the payload. Copy, read
 * and metadata calls answer through callbacks that write to locals, so they have to finish before
 * the call returns.
 */
#include "plugins/file/local_filesystem.hpp"

#include "platform/foundation/file_manager.hpp"
#include "platform/foundation/log.hpp"
#include "plugins/file/file_error.hpp"
#include "plugins/file/file_test_support.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

namespace fs = std::filesystem;
using twk::testing::readFile;
using twk::testing::writeFile;

namespace {

// gtest constructs a new fixture object for each TEST_F, so temp and fileSystem are not shared
// between tests and no test may count on files from another.
class LocalFilesystemTest : public testing::Test {
 protected:
  // The root has to exist before any request reaches the disk. The trailing "/" is passed on
  // purpose: the mapping test expects fsRoot() to come back without it.
  void SetUp() override {
    fs::create_directories(root());
    fileSystem = std::make_shared<TWKLocalFilesystem>("persistent", root() + "/");
  }

  std::string root() const { return temp / "root"; }
  std::string at(const std::string& relative) const { return root() + "/" + relative; }
  // fullPath needs its own leading "/", because it is appended directly to the filesystem name.
  // The text is parsed as a URL, so percent escapes in it are decoded.
  TWKFilesystemURL url(const std::string& fullPath) const {
    return TWKFilesystemURL::fileSystemURLWithString("twkfile://localhost/persistent" + fullPath);
  }
  TWKPluginResult::Ptr getFile(const std::string& directory, const std::string& path, const Json& options) {
    return fileSystem->getFileForURL(url(directory), path, options);
  }
  // Takes the source first, whereas copyFileToURL takes the target directory and name first. One
  // filesystem serves as both source and target, and copy=false means a move. The lambda captures
  // locals by reference, so it must run before this returns; the counter also catches a completion
  // that runs twice.
  TWKPluginResult::Ptr copyOrMove(const std::string& source, const std::string& directory, const std::string& name,
                                  bool copy) {
    TWKPluginResult::Ptr answer;
    int calls = 0;
    fileSystem->copyFileToURL(url(directory), name, fileSystem, url(source), copy, [&](TWKPluginResult::Ptr result) {
      answer = result;
      ++calls;
    });
    EXPECT_EQ(calls, 1);
    return answer;
  }
  // Holds the three callback arguments. errorCode starts at -1, so a callback that did not run
  // cannot pass for success, which is 0.
  struct Read {
    std::optional<Bytes> data;
    std::optional<std::string> mimeType;
    int errorCode = -1;
  };
  // Bytes from start up to but excluding end are wanted, and an end of -1 reads to the end of the
  // file.
  Read read(const std::string& fullPath, std::int64_t start, std::int64_t end) {
    Read result;
    fileSystem->readFileAtURL(url(fullPath), start, end, [&](auto data, auto mimeType, int errorCode) {
      result = {std::move(data), std::move(mimeType), errorCode};
    });
    return result;
  }

  // Members are destroyed in reverse order, so fileSystem is released before temp.
  twk::testing::TemporaryDirectory temp;
  std::shared_ptr<TWKLocalFilesystem> fileSystem;
};

// A failed ASSERT leaves this helper but not the calling test: a null result or absent message is
// reported without being dereferenced, and the test carries on. The message has to be the bare
// number, not an object around it.
void expectError(const TWKPluginResult::Ptr& result, unsigned status, int code) {
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status(), status);
  ASSERT_TRUE(result->message());
  EXPECT_EQ(*result->message(), Json(code));
}

// Hands back a reference that may point into the result, so callers passing a temporary must copy
// the Json or use it within the same expression. A status other than OK is recorded with the
// message as a hint, but does not stop the test. The static null Json gives the reference
// something to bind to when there is no message.
const Json& okMessage(const TWKPluginResult::Ptr& result) {
  static const Json none;
  EXPECT_EQ(result->status(), TWKCommandStatusOK) << (result->message() ? result->message()->dump() : "");
  return result->message() ? *result->message() : none;
}

std::string text(const std::optional<Bytes>& bytes) {
  return bytes ? std::string(bytes->begin(), bytes->end()) : "<none>";
}

TEST_F(LocalFilesystemTest, MapsFullPathsToDiskAndBackInsideTheRoot) {
  EXPECT_EQ(fileSystem->fsRoot(), root()) << "the root keeps no trailing separator";
  EXPECT_EQ(fileSystem->filesystemPathForFullPath(""), root());
  EXPECT_EQ(fileSystem->filesystemPathForFullPath("/"), root());
  EXPECT_EQ(fileSystem->filesystemPathForFullPath("/a/b/"), at("a/b"));
  // The query is cut off for the disk path, although makeEntryForPath keeps it in fullPath.
  EXPECT_EQ(fileSystem->filesystemPathForFullPath("/a.jpg?id=1"), at("a.jpg"));
  EXPECT_EQ(fileSystem->fullPathForFileSystemPath(at("a/b")), std::optional<std::string>("/a/b"));
  // The way back is not symmetrical: "/" maps to the root, but the root maps to an empty string.
  EXPECT_EQ(fileSystem->fullPathForFileSystemPath(root()), std::optional<std::string>(""));
  // This path starts with the same characters as the root, so a bare prefix comparison would
  // accept it. The match has to end at a separator.
  EXPECT_FALSE(fileSystem->fullPathForFileSystemPath(root() + "x/b")) << "a sibling that extends the root's name";
  EXPECT_FALSE(fileSystem->fullPathForFileSystemPath("/etc/passwd"));

  // With "/" as the root, full path and disk path are the same text; joining them must not double
  // or drop the slash.
  TWKLocalFilesystem device("root", "/");
  EXPECT_EQ(device.filesystemPathForFullPath("/var/x"), "/var/x");
  EXPECT_EQ(device.URLforFilesystemPath("/var/x")->fullPath(), std::optional<std::string>("/var/x"));
}

// Paths that climb too far are held at the root instead of being refused, so each result is the
// root itself or something below it. The "/" added to the prefix matters: without it a sibling
// whose name merely begins with the root's name would pass.
TEST_F(LocalFilesystemTest, NoFullPathLeadsOutOfTheRoot) {
  const char* escapes[] = {"/../../etc/passwd", "/a/../../../etc/passwd", "/./../etc/passwd", "..", "/../",
                           "//..//..//etc"};
  for (const char* fullPath : escapes) {
    const std::string path = fileSystem->filesystemPathForFullPath(fullPath);
    EXPECT_TRUE(path == root() || path.rfind(root() + "/", 0) == 0) << fullPath << " -> " << path;
  }
  // Percent-encoded and repeated forms decode to the same ".." and meet the same rule.
  for (const char* text : {"twkfile://localhost/persistent/%2e%2e/%2E%2E/etc/passwd",
                           "twkfile://localhost/persistent/a/..%2f..%2f..%2fetc/passwd",
                           "twkfile://localhost/persistent/....//../../etc"}) {
    // %2e is "." and %2f is "/", so "a/..%2f..%2f" becomes "a/../../". The "....//" form would
    // turn into "../" if "../" were simply deleted once from the text.
    const auto parsed = TWKFilesystemURL::fileSystemURLWithString(text);
    const std::string path = *fileSystem->filesystemPathForURL(parsed);
    EXPECT_TRUE(path == root() || path.rfind(root() + "/", 0) == 0) << text << " -> " << path;
  }
}

// A ".." removes the segment before it and disappears when none is left, for relative input too:
// in "a/../../b" the first takes "a", the second finds nothing, and "b" remains. Doubled slashes
// collapse, but a trailing one survives here; filesystemPathForFullPath drops it.
TEST(LocalFilesystemPaths, NormalizeResolvesEveryDotDot) {
  const std::pair<const char*, const char*> cases[] = {
      {"/a/../b", "/b"},   {"/a/b/../../c", "/c"}, {"/../x", "/x"}, {"a/../../b", "b"},
      {"/a//b/", "/a/b/"}, {"/a/./b", "/a/b"},     {"", ""},        {"/", "/"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(TWKLocalFilesystem::normalizePath(in), out) << in;
}

// The kind comes from the flag passed in, not from the disk: asset.JPG and x.txt are described
// without existing. A directory gets a trailing "/" in fullPath and nativeURL, but not in its
// name.
TEST_F(LocalFilesystemTest, EntriesDescribeKindNameAndNativeURL) {
  fs::create_directories(at("my dir"));
  Json entry = fileSystem->makeEntryForPath("/my dir", true);
  EXPECT_EQ(entry["isFile"], false);
  EXPECT_EQ(entry["isDirectory"], true);
  EXPECT_EQ(entry["fullPath"], "/my dir/");
  EXPECT_EQ(entry["name"], "my dir");
  EXPECT_EQ(entry["filesystemName"], "persistent");
  EXPECT_EQ(entry["nativeURL"], "file://" + root() + "/my%20dir/");
  // Pins the set of keys to the six checked above, so adding one to entries fails here.
  EXPECT_EQ(entry.size(), 6u);

  // "/" and "" both give the full path "/", yet the names differ: "/" for the first and empty for
  // the second.
  Json top = fileSystem->makeEntryForPath("/", true);
  EXPECT_EQ(top["fullPath"], "/");
  EXPECT_EQ(top["name"], "/");
  Json empty = fileSystem->makeEntryForPath("", true);
  EXPECT_EQ(empty["fullPath"], "/");
  EXPECT_EQ(empty["name"], "");
  Json queried = fileSystem->makeEntryForPath("/asset.JPG?id=1", false);
  EXPECT_EQ(queried["name"], "asset.JPG");
  EXPECT_EQ(queried["fullPath"], "/asset.JPG?id=1");

  // What the transformer returns becomes nativeURL. It stays installed on this filesystem, so it
  // comes after the checks that expect file URLs.
  fileSystem->setUrlTransformer(
      [](const twk::Url& url) { return *twk::Url::parse("app://localhost/_app_file_" + url.path()); });
  EXPECT_EQ(fileSystem->makeEntryForPath("/x.txt", false)["nativeURL"],
            "app://localhost/_app_file_" + root() + "/x.txt");
}

// Unlike makeEntryForPath, this call takes the kind from the disk, and a missing item is an error.
TEST_F(LocalFilesystemTest, EntryForLocalURILooksAtTheDisk) {
  writeFile(at("a.txt"), "a");
  EXPECT_EQ(okMessage(fileSystem->entryForLocalURI(url("/a.txt")))["isFile"], true);
  EXPECT_EQ(okMessage(fileSystem->entryForLocalURI(url("/")))["isDirectory"], true);
  expectError(fileSystem->entryForLocalURI(url("/missing")), TWKCommandStatusIOError, NOT_FOUND_ERR);
}

// Covers the combinations of existing or missing item, file or directory, and the create,
// exclusive and getDir options. Without create, the wrong kind gives TYPE_MISMATCH_ERR and a
// missing item NOT_FOUND_ERR.
TEST_F(LocalFilesystemTest, GetFileDecidesByExistenceKindAndOptions) {
  writeFile(at("file.txt"), "keep");
  fs::create_directories(at("dir"));
  const Json create = {{"create", true}};
  const Json exclusive = {{"create", true}, {"exclusive", true}};
  // The number 1 and the boolean true are mixed on purpose here and below, since both switch an
  // option on.
  const Json directory = {{"getDir", 1}};
  const Json createDirectory = {{"create", 1}, {"getDir", true}};

  expectError(getFile("/", "file.txt", exclusive), TWKCommandStatusIOError, PATH_EXISTS_ERR);
  EXPECT_EQ(okMessage(getFile("/", "file.txt", create))["fullPath"], "/file.txt");
  EXPECT_EQ(readFile(at("file.txt")), "keep") << "create without exclusive leaves the file";

  expectError(getFile("/", "dir", Json::object()), TWKCommandStatusIOError, TYPE_MISMATCH_ERR);
  expectError(getFile("/", "file.txt", directory), TWKCommandStatusIOError, TYPE_MISMATCH_ERR);
  // With create set, an existing item is answered without the kind check, so a directory on disk
  // is described as a file because getDir is absent.
  EXPECT_EQ(okMessage(getFile("/", "dir", create))["isFile"], true) << "answers the kind asked for";
  expectError(getFile("/", "missing", Json::object()), TWKCommandStatusIOError, NOT_FOUND_ERR);

  EXPECT_EQ(okMessage(getFile("/dir", "new.txt", create))["fullPath"], "/dir/new.txt");
  EXPECT_TRUE(fs::is_regular_file(at("dir/new.txt")));
  EXPECT_EQ(fs::file_size(at("dir/new.txt")), 0u);
  Json made = okMessage(getFile("/dir", "sub", createDirectory));
  EXPECT_EQ(made["fullPath"], "/dir/sub/");
  EXPECT_TRUE(fs::is_directory(at("dir/sub")));

  twk::LogCapture log;
  // Missing parents are not created along the way. The log is counted before the file case below,
  // so the count covers the directory failure alone.
  expectError(getFile("/", "no/parent", createDirectory), TWKCommandStatusIOError, ABORT_ERR);
  EXPECT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].rfind("error creating directory: ", 0), 0u);
  expectError(getFile("/", "no/parent.txt", create), TWKCommandStatusIOError, ABORT_ERR);

  // A colon in the requested path is refused before anything is created, and an absent path gets
  // the same code.
  expectError(getFile("/", "a:b", create), TWKCommandStatusIOError, ENCODING_ERR);
  expectError(fileSystem->getFileForURL(url("/"), std::nullopt, create), TWKCommandStatusIOError, ENCODING_ERR);
  EXPECT_FALSE(fs::exists(at("a:b")));

  // Option values count only as numbers or booleans.
  expectError(getFile("/", "other.txt", Json{{"create", "true"}}), TWKCommandStatusIOError, NOT_FOUND_ERR);
  // Options that are not an object count as no options, which makes this a plain lookup of a
  // missing file.
  expectError(getFile("/", "other.txt", Json::array({1})), TWKCommandStatusIOError, NOT_FOUND_ERR);
}

TEST_F(LocalFilesystemTest, RequestedPathsStayInsideTheFilesystem) {
  fs::create_directories(at("dir"));
  // The first ".." takes away "dir" and the second has nothing left to remove, so the file lands
  // at "/x". Followed literally on disk, the same path would have reached temp/x, which is checked
  // below.
  Json entry = okMessage(getFile("/dir", "../../x", {{"create", true}}));
  EXPECT_EQ(entry["fullPath"], "/x");
  EXPECT_TRUE(fs::exists(at("x")));
  EXPECT_FALSE(fs::exists(temp / "x"));
  EXPECT_EQ(okMessage(getFile("/dir", "/y", {{"create", true}}))["fullPath"], "/dir/y")
      << "a leading / is relative too";
  EXPECT_EQ(okMessage(getFile("/", "%2e%2e", {{"create", true}}))["fullPath"], "/%2e%2e")
      << "a requested path is taken literally, not decoded";
  EXPECT_TRUE(fs::is_regular_file(at("%2e%2e")));
}

TEST_F(LocalFilesystemTest, ParentOfAnEntryAndOfTheRoot) {
  fs::create_directories(at("a/b"));
  EXPECT_EQ(okMessage(fileSystem->getParentForURL(url("/a/b")))["fullPath"], "/a/");
  Json top = okMessage(fileSystem->getParentForURL(url("/a")));
  EXPECT_EQ(top["fullPath"], "/");
  EXPECT_EQ(top["isDirectory"], true);
  EXPECT_EQ(okMessage(fileSystem->getParentForURL(url("/")))["fullPath"], "/") << "the root is its own parent";
  // Even the parent of "/a" is looked up on disk, so once the root directory is gone the answer is
  // an error instead of an entry for "/".
  fs::remove_all(root());
  expectError(fileSystem->getParentForURL(url("/a")), TWKCommandStatusIOError, NOT_FOUND_ERR);
}

TEST_F(LocalFilesystemTest, RemoveRefusesFullDirectoriesRemoveRecursivelyTakesAll) {
  fs::create_directories(at("d"));
  writeFile(at("d/one.txt"), "1");
  // Plain removal takes files and empty directories. A directory with content is refused and stays
  // untouched.
  expectError(fileSystem->removeFileAtURL(url("/d")), TWKCommandStatusIOError, INVALID_MODIFICATION_ERR);
  EXPECT_TRUE(fs::exists(at("d/one.txt")));
  EXPECT_EQ(fileSystem->recursiveRemoveFileAtURL(url("/d"))->status(), TWKCommandStatusOK);
  EXPECT_FALSE(fs::exists(at("d")));
  expectError(fileSystem->removeFileAtURL(url("/d")), TWKCommandStatusIOError, NOT_FOUND_ERR);

  twk::LogCapture log;
  expectError(fileSystem->recursiveRemoveFileAtURL(url("/gone")), TWKCommandStatusIOError, NOT_FOUND_ERR);
  EXPECT_EQ(log.lines().size(), 1u);
  // The log names the disk path, while the caller gets just the numeric code.
  EXPECT_EQ(log.lines()[0].rfind("error removing filesystem entry at " + at("gone") + ": ", 0), 0u);

  writeFile(at("single.txt"), "x");
  EXPECT_EQ(fileSystem->removeFileAtURL(url("/single.txt"))->status(), TWKCommandStatusOK);
  EXPECT_FALSE(fs::exists(at("single.txt")));
}

// Both links lead to temp/outside, beyond the root. The file keep.txt is the witness that has to
// survive all three removals.
TEST_F(LocalFilesystemTest, RemoveRecursivelyNeverLeavesTheTreeThroughALink) {
  fs::create_directories(temp / "outside/inner");
  writeFile(temp / "outside/inner/keep.txt", "keep");
  fs::create_directories(at("d"));
  fs::create_directory_symlink(temp / "outside", at("d/link"));
  fs::create_directory_symlink(temp / "outside", at("escape"));

  // Through a link inside the path: refused, nothing outside changes.
  expectError(fileSystem->recursiveRemoveFileAtURL(url("/escape/inner")), TWKCommandStatusIOError,
              NO_MODIFICATION_ALLOWED_ERR);
  EXPECT_EQ(readFile(temp / "outside/inner/keep.txt"), "keep");
  // A link inside the removed tree goes as a link.
  EXPECT_EQ(fileSystem->recursiveRemoveFileAtURL(url("/d"))->status(), TWKCommandStatusOK);
  EXPECT_FALSE(fs::exists(at("d")));
  EXPECT_EQ(readFile(temp / "outside/inner/keep.txt"), "keep");
  // The link itself may go.
  EXPECT_EQ(fileSystem->recursiveRemoveFileAtURL(url("/escape"))->status(), TWKCommandStatusOK);
  EXPECT_TRUE(fs::exists(temp / "outside/inner/keep.txt"));
}

TEST_F(LocalFilesystemTest, ReadEntriesListsChildrenAndRefusesFiles) {
  fs::create_directories(at("d/sub"));
  writeFile(at("d/a.txt"), "a");
  Json entries = okMessage(fileSystem->readEntriesAtURL(url("/d")));
  ASSERT_EQ(entries.size(), 2u);
  std::vector<std::pair<std::string, bool>> seen;
  for (const auto& entry : entries) seen.emplace_back(entry["fullPath"], entry["isDirectory"]);
  // Directory iteration has no fixed order, so the entries are sorted by path before the
  // comparison.
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, bool>>{{"/d/a.txt", false}, {"/d/sub/", true}}));

  fs::create_directories(at("empty"));
  // An empty directory answers an empty array, not null and not an error.
  EXPECT_EQ(okMessage(fileSystem->readEntriesAtURL(url("/empty"))), Json::array());
  expectError(fileSystem->readEntriesAtURL(url("/d/a.txt")), TWKCommandStatusIOError, NOT_FOUND_ERR);
  expectError(fileSystem->readEntriesAtURL(url("/missing")), TWKCommandStatusIOError, NOT_FOUND_ERR);
}

// Copying does not overwrite, and the target's parent must already exist. The more specific
// refusals win: a file onto itself and a directory onto a file give INVALID_MODIFICATION_ERR,
// although the target exists in both cases.
TEST_F(LocalFilesystemTest, CopyRules) {
  writeFile(at("a.txt"), "new");
  writeFile(at("b.txt"), "old");
  fs::create_directories(at("r/a/inner"));
  writeFile(at("r/a/inner/x"), "x");

  expectError(copyOrMove("/a.txt", "/", "b.txt", true), TWKCommandStatusIOError, PATH_EXISTS_ERR);
  EXPECT_EQ(readFile(at("b.txt")), "old");
  expectError(copyOrMove("/a.txt", "/", "a.txt", true), TWKCommandStatusIOError, INVALID_MODIFICATION_ERR);
  // A directory into itself.
  expectError(copyOrMove("/r/a", "/r/a", "b", true), TWKCommandStatusIOError, INVALID_MODIFICATION_ERR);
  expectError(copyOrMove("/r/a", "/r/a/inner", "deeper", true), TWKCommandStatusIOError, INVALID_MODIFICATION_ERR);
  // A directory onto an existing file.
  expectError(copyOrMove("/r/a", "/", "a.txt", true), TWKCommandStatusIOError, INVALID_MODIFICATION_ERR);
  expectError(copyOrMove("/missing", "/", "m", true), TWKCommandStatusIOError, NOT_FOUND_ERR);
  expectError(copyOrMove("/a.txt", "/nowhere", "a.txt", true), TWKCommandStatusIOError, NOT_FOUND_ERR);

  // "/r/ab" begins with the text "/r/a" but is a sibling, not a child, so the copy has to go
  // through.
  Json sibling = okMessage(copyOrMove("/r/a", "/r", "ab", true));
  EXPECT_EQ(sibling["fullPath"], "/r/ab/");
  EXPECT_EQ(sibling["isDirectory"], true);
  EXPECT_EQ(readFile(at("r/ab/inner/x")), "x");
  EXPECT_EQ(readFile(at("r/a/inner/x")), "x");

  Json copied = okMessage(copyOrMove("/a.txt", "/r", "c.txt", true));
  EXPECT_EQ(copied["fullPath"], "/r/c.txt");
  EXPECT_EQ(copied["isFile"], true);
  EXPECT_EQ(readFile(at("r/c.txt")), "new");
}

TEST(LocalFilesystemPaths, CanCopyMoveRefusesADirectoryIntoItself) {
  EXPECT_FALSE(TWKLocalFilesystem::canCopyMoveSrc("/r/a", "/r/a/x"));
  EXPECT_TRUE(TWKLocalFilesystem::canCopyMoveSrc("/r/a", "/r/ab"));
  EXPECT_FALSE(TWKLocalFilesystem::canCopyMoveSrc("/r/a", "/r/ax/y"));
  EXPECT_TRUE(TWKLocalFilesystem::canCopyMoveSrc("/r/a", "/q/b"));
}

// Moving is looser than copying: it replaces an existing file or an empty directory, but not a
// directory with content or an item of the other kind. Moving the root has its own code,
// NO_MODIFICATION_ALLOWED_ERR, even though its target also lies inside it.
TEST_F(LocalFilesystemTest, MoveRules) {
  writeFile(at("a.txt"), "new");
  writeFile(at("b.txt"), "old");
  Json moved = okMessage(copyOrMove("/a.txt", "/", "b.txt", false));
  EXPECT_EQ(moved["fullPath"], "/b.txt");
  EXPECT_EQ(readFile(at("b.txt")), "new") << "moving onto a file replaces it";
  EXPECT_FALSE(fs::exists(at("a.txt")));

  fs::create_directories(at("dir/inner"));
  fs::create_directories(at("empty"));
  fs::create_directories(at("full"));
  writeFile(at("full/f"), "f");
  // A file onto a directory.
  expectError(copyOrMove("/b.txt", "/", "empty", false), TWKCommandStatusIOError, INVALID_MODIFICATION_ERR);
  EXPECT_TRUE(fs::exists(at("b.txt")));
  expectError(copyOrMove("/dir", "/", "full", false), TWKCommandStatusIOError, INVALID_MODIFICATION_ERR);
  EXPECT_TRUE(fs::exists(at("dir/inner")));
  expectError(copyOrMove("/dir", "/dir", "x", false), TWKCommandStatusIOError, INVALID_MODIFICATION_ERR);
  // The target directory is empty, so "dir" takes its place and dir/inner becomes empty/inner.
  Json replaced = okMessage(copyOrMove("/dir", "/", "empty", false));
  EXPECT_EQ(replaced["isDirectory"], true);
  EXPECT_TRUE(fs::is_directory(at("empty/inner")));
  EXPECT_FALSE(fs::exists(at("dir")));

  // A filesystem's root does not move.
  expectError(copyOrMove("/", "/empty", "root", false), TWKCommandStatusIOError, NO_MODIFICATION_ALLOWED_ERR);
}

TEST_F(LocalFilesystemTest, NewNamesStayInsideTheFilesystem) {
  writeFile(at("a.txt"), "a");
  fs::create_directories(at("d"));
  // The new name is resolved against "/d": the first ".." removes "d" and the other two stop at
  // the top, which gives "/escaped.txt".
  Json copied = okMessage(copyOrMove("/a.txt", "/d", "../../../escaped.txt", true));
  EXPECT_EQ(copied["fullPath"], "/escaped.txt");
  EXPECT_TRUE(fs::exists(at("escaped.txt")));
  EXPECT_FALSE(fs::exists(temp / "escaped.txt"));
}

// For 2..5 the bytes at 2, 3 and 4 are read, giving "cde". A start of -3 is raised to 0 and an end
// of 100 is lowered to the size, 7. A start past the end, or an end before the start, succeeds
// with empty data. The INT64_MAX case needs length arithmetic that does not overflow.
TEST_F(LocalFilesystemTest, ReadsRanges) {
  writeFile(at("letters.txt"), "abcdefg");
  struct Case {
    std::int64_t start, end;
    const char* expected;
  } cases[] = {
      {2, 5, "cde"},  {2, -1, "cdefg"}, {0, -1, "abcdefg"},        {0, 0, ""}, {5, 2, ""}, {-3, 2, "ab"},
      {5, 100, "fg"}, {100, -1, ""},    {0, INT64_MAX, "abcdefg"},
  };
  for (const auto& c : cases) {
    const Read result = read("/letters.txt", c.start, c.end);
    EXPECT_EQ(result.errorCode, 0) << c.start << ".." << c.end;
    EXPECT_EQ(text(result.data), c.expected) << c.start << ".." << c.end;
    EXPECT_EQ(result.mimeType, std::optional<std::string>("text/plain"));
  }
  writeFile(at("empty.txt"), "");
  EXPECT_EQ(text(read("/empty.txt", 0, -1).data), "");
  writeFile(at("noextension"), "x");
  EXPECT_EQ(read("/noextension", 0, -1).mimeType, std::optional<std::string>("*/*"));
}

TEST_F(LocalFilesystemTest, ReadingWhatIsNoReadableFileFindsNothing) {
  fs::create_directories(at("dir"));
  // A blocking open of a FIFO for reading waits for a writer, and none comes here. If such items
  // stopped being turned away, this test could hang instead of failing.
  ASSERT_EQ(::mkfifo(at("pipe").c_str(), 0600), 0);
  for (const char* fullPath : {"/missing.txt", "/dir", "/pipe"}) {
    const Read result = read(fullPath, 0, -1);
    EXPECT_FALSE(result.data) << fullPath;
    EXPECT_FALSE(result.mimeType) << fullPath;
    EXPECT_EQ(result.errorCode, NOT_FOUND_ERR) << fullPath;
  }
}

TEST_F(LocalFilesystemTest, WritesAppendOrReplaceAndEmptyDataTouchesNothing) {
  const std::string hello = "hello";
  // The span views the buffer of hello without owning it, so hello has to stay alive and unchanged
  // while it is used.
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(hello.data()), hello.size());

  // Empty data is a success with 0 bytes written, and it does not even create the file.
  auto empty = fileSystem->writeToFileAtURL(url("/new.txt"), {}, true);
  EXPECT_EQ(okMessage(empty), Json(0.0));
  EXPECT_FALSE(fs::exists(at("new.txt")));

  EXPECT_EQ(okMessage(fileSystem->writeToFileAtURL(url("/new.txt"), bytes, true)), Json(5));
  // The answer is the number of bytes written by this call, 5, and not the new file size, 10.
  EXPECT_EQ(okMessage(fileSystem->writeToFileAtURL(url("/new.txt"), bytes, true)), Json(5));
  EXPECT_EQ(readFile(at("new.txt")), "hellohello");
  EXPECT_EQ(okMessage(fileSystem->writeToFileAtURL(url("/new.txt"), bytes, false)), Json(5));
  EXPECT_EQ(readFile(at("new.txt")), "hello");

  fs::create_directories(at("dir"));
  expectError(fileSystem->writeToFileAtURL(url("/dir"), bytes, true), TWKCommandStatusError, INVALID_MODIFICATION_ERR);
  expectError(fileSystem->writeToFileAtURL(url("/no/parent.txt"), bytes, false), TWKCommandStatusError,
              INVALID_MODIFICATION_ERR);
  expectError(fileSystem->writeToFileAtURL(url("/dir"), bytes, false), TWKCommandStatusError, INVALID_MODIFICATION_ERR);
  EXPECT_TRUE(fs::is_directory(at("dir")));
  // new.txt and dir are the two expected entries; a leftover from a failed replacement would make
  // it three.
  EXPECT_EQ(std::distance(fs::directory_iterator(root()), fs::directory_iterator()), 2) << "no temporary file left";
}

TEST_F(LocalFilesystemTest, TruncateCutsOrExtends) {
  writeFile(at("ten.txt"), "0123456789");
  EXPECT_EQ(okMessage(fileSystem->truncateFileAtURL(url("/ten.txt"), 4)), Json(4));
  EXPECT_EQ(readFile(at("ten.txt")), "0123");
  EXPECT_EQ(okMessage(fileSystem->truncateFileAtURL(url("/ten.txt"), 20)), Json(20));
  EXPECT_EQ(fs::file_size(at("ten.txt")), 20u);
  // The answer is the size the file really has afterwards, still 20, so a caller can tell that the
  // request had no effect.
  EXPECT_EQ(okMessage(fileSystem->truncateFileAtURL(url("/ten.txt"), UINT64_MAX)), Json(20))
      << "an impossible length leaves the file as it is";
  // Truncating a missing file counts as success with length 0 and must not create it.
  EXPECT_EQ(okMessage(fileSystem->truncateFileAtURL(url("/missing.txt"), 4)), Json(0));
  EXPECT_FALSE(fs::exists(at("missing.txt")));
}

TEST_F(LocalFilesystemTest, MetadataOfFilesDirectoriesAndMissingItems) {
  writeFile(at("page.html"), "<p>12</p>");
  fs::create_directories(at("dir"));
  TWKPluginResult::Ptr answer;
  fileSystem->getFileMetadataForURL(url("/page.html"), [&](auto result) { answer = result; });
  Json metadata = okMessage(answer);
  EXPECT_EQ(metadata["fullPath"], "/page.html");
  EXPECT_EQ(metadata["type"], "text/html");
  EXPECT_EQ(metadata["name"], "page.html");
  // Size is counted in bytes: 3 for the opening tag, 2 for the digits and 4 for the closing tag.
  EXPECT_EQ(metadata["size"], 9);
  const double now =
      std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
  // One minute of tolerance absorbs clock granularity and slow runs, yet a value in seconds would
  // still miss by a factor of about 1000.
  EXPECT_NEAR(metadata["lastModifiedDate"].get<double>(), now, 60000) << "milliseconds since 1970";

  fileSystem->getFileMetadataForURL(url("/dir"), [&](auto result) { answer = result; });
  // A directory reports 0 instead of whatever size the disk gives it.
  EXPECT_EQ(okMessage(answer)["size"], 0);
  EXPECT_EQ(okMessage(answer)["type"], "application/octet-stream");

  twk::LogCapture log;
  fileSystem->getFileMetadataForURL(url("/missing"), [&](auto result) { answer = result; });
  // The status here is TWKCommandStatusError, whereas entryForLocalURI reports a missing item with
  // TWKCommandStatusIOError.
  expectError(answer, TWKCommandStatusError, NOT_FOUND_ERR);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].rfind("error getting metadata: ", 0), 0u);
}

TEST_F(LocalFilesystemTest, BackupMetadataNeedsANumber) {
  writeFile(at("a.txt"), "a");
  const auto& manager = twk::FileManager::defaultManager();
  EXPECT_EQ(fileSystem->setMetadataForURL(url("/a.txt"), {{"com.apple.MobileBackup", 1}})->status(),
            TWKCommandStatusOK);
  // The flag is read back through the file manager by disk path, so the check does not depend on
  // the filesystem's own answer.
  EXPECT_EQ(manager.isExcludedFromBackup(at("a.txt")), std::optional<bool>(true));
  EXPECT_EQ(fileSystem->setMetadataForURL(url("/a.txt"), {{"com.apple.MobileBackup", false}})->status(),
            TWKCommandStatusOK);
  EXPECT_EQ(manager.isExcludedFromBackup(at("a.txt")), std::optional<bool>(false));

  // A string, a missing key and a null value are all refused. These failures carry no error code,
  // which is why expectError does not fit here.
  for (const Json& metadata : {Json{{"com.apple.MobileBackup", "1"}}, Json::object(), Json()}) {
    auto answer = fileSystem->setMetadataForURL(url("/a.txt"), metadata);
    EXPECT_EQ(answer->status(), TWKCommandStatusError) << metadata.dump();
    EXPECT_FALSE(answer->message());
  }
  auto missing = fileSystem->setMetadataForURL(url("/missing"), {{"com.apple.MobileBackup", 1}});
  EXPECT_EQ(missing->status(), TWKCommandStatusError);
  EXPECT_FALSE(missing->message());
}

// Case does not matter, as .JSON shows. A made-up extension that contains "wav" or "css" still
// gets a type, while one without a known part gets none, like a path with no extension.
TEST(LocalFilesystemTypes, RegistryTypesWithFallbacks) {
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"a.png", "image/png"},    {"dir/b.JSON", "application/json"}, {"x.zzwavzz", "audio/wav"},
      {"x.zzcsszz", "text/css"}, {"noextension", std::nullopt},      {"x.zzunknownzz", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [path, type] : cases) EXPECT_EQ(TWKLocalFilesystem::getMimeTypeFromPath(path), type) << path;
  // Just the "audio/" family is required, so the exact subtype for m4a may differ.
  EXPECT_TRUE(TWKLocalFilesystem::getMimeTypeFromPath("x.m4a")->find("audio/") == 0);
}

}  // namespace

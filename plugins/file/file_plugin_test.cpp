#include "plugins/file/file_plugin_test_fixture.hpp"

#include "platform/foundation/file_manager.hpp"
#include "platform/foundation/log.hpp"
#include "plugins/file/asset_library_filesystem.hpp"
#include "plugins/file/file_error.hpp"
#include "plugins/file/local_filesystem.hpp"

namespace fs = std::filesystem;
using twk::testing::readFile;
using twk::testing::writeFile;

namespace {

// Keeps the order of registration, which the tests compare as well as the names.
std::vector<std::string> namesOf(const TWKFile& plugin) {
  std::vector<std::string> names;
  for (const auto& fileSystem : plugin.fileSystems()) names.push_back(fileSystem->name());
  return names;
}

std::string rootOf(const TWKFile& plugin, const std::string& name) {
  auto local = std::dynamic_pointer_cast<TWKLocalFilesystem>(plugin.fileSystemByName(name));
  return local ? local->fsRoot() : "<none>";
}

TEST_F(FilePluginTest, RegistersTheDefaultFilesystemsInOrder) {
  start();
  const std::vector<std::string> expected = {"temporary",      "persistent", "assets-library",   "library",
                                             "library-nosync", "documents",  "documents-nosync", "cache",
                                             "bundle",         "root"};
  EXPECT_EQ(namesOf(*plugin), expected);
  EXPECT_EQ(rootOf(*plugin, "temporary"), container + "/tmp");
  EXPECT_EQ(rootOf(*plugin, "persistent"), container + "/Documents");
  EXPECT_EQ(rootOf(*plugin, "library-nosync"), container + "/Library/NoCloud");
  EXPECT_EQ(rootOf(*plugin, "documents-nosync"), container + "/Documents/NoCloud");
  EXPECT_EQ(rootOf(*plugin, "cache"), container + "/Library/Caches");
  EXPECT_EQ(rootOf(*plugin, "bundle"), directories.bundle);
  EXPECT_EQ(rootOf(*plugin, "root"), container);
  EXPECT_TRUE(fs::is_directory(container + "/tmp"));
  EXPECT_EQ(twk::FileManager::defaultManager().isExcludedFromBackup(container + "/Library/NoCloud"),
            std::optional<bool>(true));
  EXPECT_EQ(twk::FileManager::defaultManager().isExcludedFromBackup(container + "/Documents/NoCloud"),
            std::optional<bool>(true));
  auto assets = std::dynamic_pointer_cast<TWKAssetLibraryFilesystem>(plugin->fileSystemByName("assets-library"));
  ASSERT_TRUE(assets);
  EXPECT_EQ(assets->library()->directory(), directories.pictures);

  Json roots = okMessage(run("requestAllFileSystems"));
  ASSERT_EQ(roots.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(roots[i]["filesystemName"], expected[i]);
    EXPECT_EQ(roots[i]["fullPath"], "/");
    EXPECT_EQ(roots[i]["isDirectory"], true);
  }
  EXPECT_EQ(TWKFile::shared(), plugin);
}

TEST_F(FilePluginTest, PreferencesChooseThePersistentLocationAndTheExtras) {
  // Extras are split at commas without trimming, so "library, documents" registers library and
  // reports " documents" with its space. A repeated name counts once, and an empty setting is one
  // unrecognized empty name. Case does not matter in setting names or values, and extras follow
  // the order given: "ROOT,Bundle" puts root before bundle. An unknown persistent location leaves
  // out persistent alone.
  struct Case {
    Json preferences;
    std::vector<std::string> names;
    // The complete log of a start, in order. An empty list means that nothing may be logged.
    std::vector<std::string> logged;
  } cases[] = {
      {{{"iosExtraFilesystems", "cache,cache,foo"}},
       {"temporary", "persistent", "assets-library", "cache"},
       {"Unrecognized extra filesystem identifier: foo"}},
      {{{"iosExtraFilesystems", "library, documents"}},
       {"temporary", "persistent", "assets-library", "library"},
       {"Unrecognized extra filesystem identifier:  documents"}},
      {{{"IOSEXTRAFILESYSTEMS", "ROOT,Bundle"}}, {"temporary", "persistent", "assets-library", "root", "bundle"}, {}},
      {{{"iosPersistentFileLocation", "Library"}, {"iosExtraFilesystems", ""}},
       {"temporary", "persistent", "assets-library"},
       {"Unrecognized extra filesystem identifier: "}},
      {{{"iosPersistentFileLocation", "cloud"}, {"iosExtraFilesystems", "cache"}},
       {"temporary", "assets-library", "cache"},
       {"File plugin configuration error: Please set iosPersistentFileLocation in config.xml to one of \"library\" "
        "(for new applications) or \"compatibility\" (for compatibility with previous versions)"}},
  };
  for (const auto& c : cases) {
    // Captured before start, because the messages appear while the plug-in sets itself up.
    twk::LogCapture log;
    start(c.preferences);
    EXPECT_EQ(namesOf(*plugin), c.names) << c.preferences.dump();
    EXPECT_EQ(log.lines(), c.logged) << c.preferences.dump();
  }
  // The library location puts persistent in a files directory of its own, which has to exist after
  // the start.
  start({{"iosPersistentFileLocation", "Library"}});
  EXPECT_EQ(rootOf(*plugin, "persistent"), container + "/Library/files");
  EXPECT_TRUE(fs::is_directory(container + "/Library/files"));

  // The preference takes precedence over the pictures directory that the fixture supplies.
  start({{"PhotoLibraryDirectory", temp / "Elsewhere"}});
  auto assets = std::dynamic_pointer_cast<TWKAssetLibraryFilesystem>(plugin->fileSystemByName("assets-library"));
  EXPECT_EQ(assets->library()->directory(), temp / "Elsewhere");
}

TEST_F(FilePluginTest, AFailedDirectoryLeavesOnlyItsFilesystemOut) {
  // A regular file in the middle of the path makes creating the directory fail whatever the
  // permissions are.
  writeFile(temp / "blocker", "a file where a directory should be");
  directories.temporary = temp / "blocker/tmp";
  twk::LogCapture log;
  start({{"iosExtraFilesystems", "cache"}});
  // The others keep their order, so persistent now comes first.
  EXPECT_EQ(namesOf(*plugin), (std::vector<std::string>{"persistent", "assets-library", "cache"}));
  ASSERT_EQ(log.lines().size(), 1u);
  // rfind with position 0 tests for a prefix. The rest of the line is left open.
  EXPECT_EQ(log.lines()[0].rfind("Unable to create temporary directory: ", 0), 0u);
}

TEST_F(FilePluginTest, RequestFileSystemByTypeAndSize) {
  start();
  // The number is the place in the registration order: 0 is temporary, 1 persistent and 2
  // assets-library.
  Json persistent = okMessage(run("requestFileSystem", {1, 0}));
  EXPECT_EQ(persistent["name"], "persistent");
  EXPECT_EQ(persistent["root"]["fullPath"], "/");
  EXPECT_EQ(persistent["root"]["name"], "/");
  EXPECT_EQ(persistent["root"]["isDirectory"], true);
  EXPECT_EQ(okMessage(run("requestFileSystem", {"2", 1024}))["name"], "assets-library") << "digits in a text count";

  const auto count = static_cast<int>(plugin->fileSystems().size());
  // One below the first, one past the last, and a number far too large for an integer. None may
  // reach a filesystem.
  for (const Json& type : {Json(-1), Json(count), Json(1e300)}) {
    twk::LogCapture log;
    expectAnswer(run("requestFileSystem", {type, 0}), TWKCommandStatusError, Json(NOT_FOUND_ERR));
    EXPECT_TRUE(log.contains("No filesystem of type requested"));
  }
  const auto free = *TWKFile::checkFreeDiskSpace(directories.documents);
  // Asks for 2^40 bytes more than are free, so that space released by other programs in the
  // meantime cannot make the request fit.
  expectAnswer(run("requestFileSystem", {0, Json(free + (1ull << 40))}), TWKCommandStatusIOError,
               Json(QUOTA_EXCEEDED_ERR));
  // A negative size is refused with the same code as one that is too large.
  expectAnswer(run("requestFileSystem", {0, -1}), TWKCommandStatusIOError, Json(QUOTA_EXCEEDED_ERR));
  EXPECT_EQ(okMessage(run("requestFileSystem", Json::array()))["name"], "temporary") << "no arguments read as 0";
}

// Runs without start and with the default preferences. The paths come back as file URLs, and those
// of existing directories end in a slash.
TEST_F(FilePluginTest, RequestAllPathsNamesTheContainerDirectories) {
  Json paths = okMessage(run("requestAllPaths"));
  EXPECT_EQ(paths.size(), 7u);
  EXPECT_EQ(paths["applicationDirectory"], "file://" + directories.bundle + "/");
  EXPECT_EQ(paths["applicationStorageDirectory"], "file://" + container + "/");
  EXPECT_EQ(paths["dataDirectory"], "file://" + container + "/Library/NoCloud/");
  EXPECT_EQ(paths["syncedDataDirectory"], "file://" + container + "/Library/Cloud/");
  EXPECT_EQ(paths["documentsDirectory"], "file://" + container + "/Documents/");
  EXPECT_EQ(paths["cacheDirectory"], "file://" + container + "/Library/Caches") << "no final / where nothing exists";
  EXPECT_EQ(paths["tempDirectory"], "file://" + container + "/tmp/");
  // The synced directory is no filesystem root in the default list, yet it must exist once its
  // path has been given out.
  EXPECT_TRUE(fs::is_directory(container + "/Library/Cloud"));
  EXPECT_EQ(twk::FileManager::defaultManager().isExcludedFromBackup(container + "/Library/NoCloud"),
            std::optional<bool>(true));
}

TEST_F(FilePluginTest, ResolvesTwkfileAndFileURLs) {
  writeFile(documents("a b.txt"), "x");
  // The entry carries the decoded name, while the URL carries the escaped one.
  Json entry = okMessage(run("resolveLocalFileSystemURI", {url("persistent", "/a%20b.txt")}));
  EXPECT_EQ(entry["fullPath"], "/a b.txt");
  EXPECT_EQ(entry["filesystemName"], "persistent");
  EXPECT_EQ(okMessage(run("resolveLocalFileSystemURI", {url("persistent", "/a b.txt")}))["name"], "a b.txt")
      << "an unescaped URL is escaped first";

  // A file URL maps into the filesystem with the deepest root, not "documents" or "root".
  Json mapped = okMessage(run("resolveLocalFileSystemURI", {"file://" + documents("a%20b.txt")}));
  EXPECT_EQ(mapped["filesystemName"], "persistent");
  EXPECT_EQ(mapped["fullPath"], "/a b.txt");
  // The path through the link lies outside the container, so without resolving the link it would
  // match no root deeper than "/".
  fs::create_directory_symlink(directories.documents, temp / "docs-link");
  Json linked = okMessage(run("resolveLocalFileSystemURI", {"file://" + (temp / "docs-link/a%20b.txt")}));
  EXPECT_EQ(linked["filesystemName"], "persistent") << "links are resolved first";

  // A well-formed URL to a missing file is an IOError with NOT_FOUND_ERR. The arguments below,
  // which name no usable place, get status Error and ENCODING_ERR instead.
  expectAnswer(run("resolveLocalFileSystemURI", {url("persistent", "/missing")}), TWKCommandStatusIOError,
               Json(NOT_FOUND_ERR));
  // An unknown filesystem, another host, a number, null, and an escape that does not decode to
  // UTF-8.
  for (const Json& bad : {Json(url("nosuch", "/a")), Json("twkfile://elsewhere/persistent/a"), Json(42), Json(),
                          Json(url("persistent", "/%FF"))}) {
    expectAnswer(run("resolveLocalFileSystemURI", {bad}), TWKCommandStatusError, Json(ENCODING_ERR));
  }
  Json asset = okMessage(run("resolveLocalFileSystemURI", {"assets-library://asset/asset.JPG?id=NONE&ext=JPG"}));
  // The query stays part of the name.
  EXPECT_EQ(asset["name"], "asset.JPG?id=NONE&ext=JPG") << "assets resolve without a look at the library";
}

TEST_F(FilePluginTest, ActionsOnAnUnknownFilesystem) {
  const std::string unknown = url("nosuch", "/a");
  // These actions answer NoResult without a message, which nullopt stands for.
  for (const char* action : {"getFile", "getDirectory", "getParent", "setMetadata", "remove", "removeRecursively",
                             "readEntries", "truncate"}) {
    expectAnswer(run(action, {unknown, "x"}), TWKCommandStatusNoResult, std::nullopt);
  }
  expectAnswer(run("write", {unknown, "data", 0}), TWKCommandStatusNoResult, std::nullopt);
  // Source and target are each tried with the unknown filesystem, since either one alone must stop
  // the operation.
  for (const char* action : {"copyTo", "moveTo"}) {
    expectAnswer(run(action, {unknown, url("persistent", "/")}), TWKCommandStatusIOError, Json(ENCODING_ERR));
    expectAnswer(run(action, {url("persistent", "/"), unknown, "n"}), TWKCommandStatusIOError, Json(ENCODING_ERR));
  }
  // These two have errors of their own in place of NoResult, and a page can tell them apart.
  expectAnswer(run("getFileMetadata", {unknown}), TWKCommandStatusIOError, Json(ENCODING_ERR));
  expectAnswer(run("_getLocalFilesystemPath", {unknown}), TWKCommandStatusError, Json("Cannot resolve URL to a file"));
}

TEST_F(FilePluginTest, EveryActionAnswersOnceWhateverTheArguments) {
  const char* actions[] = {"requestFileSystem",
                           "requestAllFileSystems",
                           "requestAllPaths",
                           "resolveLocalFileSystemURI",
                           "getFile",
                           "getDirectory",
                           "getParent",
                           "setMetadata",
                           "remove",
                           "removeRecursively",
                           "copyTo",
                           "moveTo",
                           "getFileMetadata",
                           "readEntries",
                           "testFileExists",
                           "testDirectoryExists",
                           "getFreeDiskSpace",
                           "_getLocalFilesystemPath",
                           "readAsText",
                           "readAsDataURL",
                           "readAsArrayBuffer",
                           "readAsBinaryString",
                           "truncate",
                           "write"};
  // No arguments, nulls, values of the wrong types, numbers beyond the integer range, and an
  // object where an array belongs.
  const Json argumentLists[] = {
      Json::array(),
      Json::array({nullptr, nullptr, nullptr, nullptr}),
      Json::array({1, true, Json::array(), Json::object()}),
      Json::array({url("persistent", "/"), Json::object(), 1e300, -1e300}),
      Json::object(),
  };
  for (const auto& arguments : argumentLists) {
    for (const char* action : actions) {
      SCOPED_TRACE(std::string(action) + " " + arguments.dump());
      // Only the presence of an answer is checked, since what it says differs from action to
      // action.
      EXPECT_TRUE(run(action, arguments));
    }
  }
  // The fourth list hands the persistent root to remove and removeRecursively, so the loop would
  // have deleted it if they allowed that.
  EXPECT_TRUE(fs::is_directory(directories.documents)) << "nothing removed the persistent root";
}

TEST_F(FilePluginTest, GetFileAndGetDirectoryCreateEntries) {
  Json file = okMessage(run("getFile", {url("persistent", "/"), "notes.txt", {{"create", true}}}));
  EXPECT_EQ(file["fullPath"], "/notes.txt");
  EXPECT_TRUE(fs::is_regular_file(documents("notes.txt")));

  // A directory's full path ends in a slash, a file's does not.
  Json directory = okMessage(run("getDirectory", {url("persistent", "/"), "sub", {{"create", true}}}));
  EXPECT_EQ(directory["fullPath"], "/sub/");
  EXPECT_EQ(directory["isDirectory"], true);
  EXPECT_TRUE(fs::is_directory(documents("sub")));
  EXPECT_EQ(okMessage(run("getDirectory", {url("persistent", "/"), "sub"}))["isDirectory"], true)
      << "getDirectory adds its option when there is none";
  // The page's own getDir of 0 does not turn this into a file lookup: an existing file is still a
  // type mismatch.
  expectAnswer(run("getDirectory", {url("persistent", "/"), "notes.txt", {{"getDir", 0}}}), TWKCommandStatusIOError,
               Json(TYPE_MISMATCH_ERR));
  // A colon is refused in a name even when the entry is to be created.
  expectAnswer(run("getFile", {url("persistent", "/"), "bad:name", {{"create", true}}}), TWKCommandStatusIOError,
               Json(ENCODING_ERR));

  Json parent = okMessage(run("getParent", {url("persistent", "/sub/")}));
  EXPECT_EQ(parent["fullPath"], "/");
  Json listing = okMessage(run("readEntries", {url("persistent", "/")}));
  EXPECT_EQ(listing.size(), 3u) << "notes.txt, sub and the NoCloud directory of the extras";
  // Only the status matters here: this metadata key is accepted for a file.
  EXPECT_EQ(run("setMetadata", {url("persistent", "/notes.txt"), {{"com.apple.MobileBackup", 1}}})->status(),
            TWKCommandStatusOK);
}

TEST_F(FilePluginTest, RootsAreNeverRemovedHoweverTheURLIsSpelled) {
  writeFile(documents("keep.txt"), "keep");
  // The directory a has to exist, so that "/a/.." is a real path on disk and a removal could go
  // through.
  fs::create_directories(documents("a"));
  // The spellings reach the root by an empty path, by dots, by escaped dots, by climbing above the
  // root and by doubled slashes. A plain comparison with "/" would miss most of them.
  for (const char* spelling : {"/", "", "/a/..", "/a/%2E%2E", "/.", "/a/../..", "//"}) {
    for (const char* action : {"remove", "removeRecursively"}) {
      SCOPED_TRACE(std::string(action) + " " + spelling);
      expectAnswer(run(action, {url("persistent", spelling)}), TWKCommandStatusIOError,
                   Json(NO_MODIFICATION_ALLOWED_ERR));
    }
  }
  EXPECT_EQ(readFile(documents("keep.txt")), "keep");
  // An ordinary directory can still be removed, so the refusals above come from the root and not
  // from remove itself.
  EXPECT_EQ(run("remove", {url("persistent", "/a")})->status(), TWKCommandStatusOK);
  EXPECT_FALSE(fs::exists(documents("a")));
}

TEST_F(FilePluginTest, CopyAndMoveNamesAndArguments) {
  writeFile(documents("a.txt"), "alpha");
  // The copy crosses from one filesystem to another.
  Json copied = okMessage(run("copyTo", {url("persistent", "/a.txt"), url("temporary", "/")}));
  EXPECT_EQ(copied["filesystemName"], "temporary");
  EXPECT_EQ(copied["fullPath"], "/a.txt") << "two arguments name the copy after the source";
  EXPECT_EQ(readFile(container + "/tmp/a.txt"), "alpha");

  // With a third argument the entry takes that name, and a move leaves nothing at the old place.
  Json moved = okMessage(run("moveTo", {url("persistent", "/a.txt"), url("persistent", "/"), "b.txt"}));
  EXPECT_EQ(moved["fullPath"], "/b.txt");
  EXPECT_FALSE(fs::exists(documents("a.txt")));
  EXPECT_EQ(readFile(documents("b.txt")), "alpha");

  // The source may also be a file URL, which is mapped to its filesystem first.
  Json fromFileURL = okMessage(run("copyTo", {"file://" + documents("b.txt"), url("persistent", "/"), "c.txt"}));
  EXPECT_EQ(fromFileURL["fullPath"], "/c.txt");

  // A missing target, a null source and a target that is no text all count as not found.
  for (const Json& arguments :
       {Json::array({url("persistent", "/b.txt")}), Json::array({nullptr, url("persistent", "/")}),
        Json::array({url("persistent", "/b.txt"), 7})}) {
    SCOPED_TRACE(arguments.dump());
    expectAnswer(run("copyTo", arguments), TWKCommandStatusIOError, Json(NOT_FOUND_ERR));
  }
  // A third argument that is present must be a usable name. Null does not fall back to the
  // source's name, as leaving the argument out does.
  for (const Json& name : {Json("x:y"), Json(), Json(12)}) {
    SCOPED_TRACE(name.dump());
    expectAnswer(run("moveTo", {url("persistent", "/b.txt"), url("persistent", "/"), name}), TWKCommandStatusIOError,
                 Json(ENCODING_ERR));
  }
  // The refused moves must not have taken the source away.
  EXPECT_TRUE(fs::exists(documents("b.txt")));
}

TEST_F(FilePluginTest, PathsOnDiskAndFreeSpace) {
  writeFile(documents("a.txt"), "a");
  // These two tests take a path on disk instead of a URL and answer with the number 1 or 0.
  expectAnswer(run("testFileExists", {documents("a.txt")}), TWKCommandStatusOK, Json(1));
  expectAnswer(run("testFileExists", {documents("b.txt")}), TWKCommandStatusOK, Json(0));
  expectAnswer(run("testDirectoryExists", {directories.documents}), TWKCommandStatusOK, Json(1));
  // Something exists here, but it is a file.
  expectAnswer(run("testDirectoryExists", {documents("a.txt")}), TWKCommandStatusOK, Json(0));
  expectAnswer(run("_getLocalFilesystemPath", {url("persistent", "/a.txt")}), TWKCommandStatusOK,
               Json(documents("a.txt")));

  const Json free = okMessage(run("getFreeDiskSpace"));
  ASSERT_TRUE(free.is_string());
  EXPECT_FALSE(free.get<std::string>().empty());
  // The size is sent as text made of digits alone, with no sign, point or unit.
  EXPECT_EQ(free.get<std::string>().find_first_not_of("0123456789"), std::string::npos);
}

TEST_F(FilePluginTest, MapsPathsOnDiskToTheDeepestRoot) {
  start({{"iosPersistentFileLocation", "library"}});
  const auto mapped = [&](const std::string& path) {
    auto url = plugin->fileSystemURLforLocalPath(path);
    return url ? *url->fileSystemName() + " " + *url->fullPath() : "none";
  };
  EXPECT_EQ(mapped(container + "/Library/NoCloud/x.txt"), "library-nosync /x.txt");
  EXPECT_EQ(mapped(container + "/Library/files/x.txt"), "persistent /x.txt");
  EXPECT_EQ(mapped(container + "/Library/other.txt"), "library /other.txt");
  EXPECT_EQ(mapped(container + "/Library/Caches/../NoCloud/y"), "library-nosync /y");
  EXPECT_EQ(mapped(container + "/x.txt"), "root /x.txt");
  EXPECT_EQ(mapped("/etc/hosts"), "none") << "no filesystem reaches outside the container and the bundle";
  EXPECT_EQ(mapped(container + "/tmp"), "temporary ");

  const auto fileURL = TWKFilesystemURL::fileSystemURLWithString(url("library-nosync", "/x.txt"));
  EXPECT_EQ(plugin->filesystemPathForURL(fileURL), std::optional<std::string>(container + "/Library/NoCloud/x.txt"));
  EXPECT_FALSE(plugin->filesystemPathForURL(TWKFilesystemURL::fileSystemURLWithString(url("nosuch", "/x"))));
  auto directoryEntry = plugin->getDirectoryEntry(container + "/Library/files/d", true);
  ASSERT_TRUE(directoryEntry);
  EXPECT_EQ((*directoryEntry)["fullPath"], "/d/");
  EXPECT_FALSE(plugin->makeEntryForURL(*twk::Url::parse("file://" + container + "/tmp/t.txt"))) << "nothing there yet";
  writeFile(container + "/tmp/t.txt", "t");
  auto entry = plugin->makeEntryForURL(*twk::Url::parse("file://" + container + "/tmp/t.txt"));
  ASSERT_TRUE(entry);
  EXPECT_EQ((*entry)["filesystemName"], "temporary");
  EXPECT_EQ((*entry)["fullPath"], "/t.txt");
  EXPECT_EQ(TWKFile::getMimeTypeFromPath("clip.mp3"), std::optional<std::string>("audio/mpeg"));
  EXPECT_EQ(TWKFile::encodePath("twkfile://localhost/persistent/a b%20c"),
            std::optional<std::string>("twkfile://localhost/persistent/a%20b%20c"));
  EXPECT_FALSE(TWKFile::encodePath("twkfile://localhost/persistent/%FF"));
}

TEST_F(FilePluginTest, EntryURLsGoThroughTheHostsCurrentTransformer) {
  start();
  // Set after start, so an entry must use the transformer in force when it is built and not one
  // remembered from the beginning.
  delegate->setUrlTransformer(
      [](const twk::Url& url) { return *twk::Url::parse("app://localhost/_app_file_" + url.path()); });
  writeFile(documents("a.txt"), "a");
  Json entry = okMessage(run("resolveLocalFileSystemURI", {url("persistent", "/a.txt")}));
  EXPECT_EQ(entry["nativeURL"], "app://localhost/_app_file_" + documents("a.txt"));
}

// The plug-in ends between accepting a command and finishing it. The read itself may still run,
// but its answer must not reach the page.
TEST_F(FilePluginTest, AnswersAfterThePluginEndedAreDropped) {
  writeFile(documents("a.txt"), "alpha");
  start();
  delegate->holdBackgroundWork();
  // The action is called directly, because no answer is expected that could be waited for.
  const auto* read = plugin->actions().find("readAsText");
  (*read)(*plugin, TWKInvokedUrlCommand({url("persistent", "/a.txt"), "UTF-8", 0, -1}, "late", "File", "readAsText"));
  // A newer plug-in takes the shared place, so the first one ends.
  auto newer = std::make_shared<TWKFile>(directories);
  newer->pluginInitialize();
  std::weak_ptr<TWKFile> first = plugin;
  plugin.reset();
  // The held read must not keep the plug-in alive. If it did, the rest of the test would show
  // nothing about late answers.
  ASSERT_TRUE(first.expired());
  delegate->releaseBackgroundWork();
  // The read gets to finish and the loop to deliver whatever it posted, so a count of 0 means
  // dropped and not merely late.
  twk::BackgroundQueue::shared().waitUntilIdle();
  loop->runUntilIdle();
  EXPECT_EQ(delegate->count(), 0u);
}

}  // namespace

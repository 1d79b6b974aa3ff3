#include "plugins/file/asset_library_filesystem.hpp"

#include "platform/foundation/log.hpp"
#include "platform/foundation/permission_store.hpp"
#include "plugins/file/file_error.hpp"
#include "plugins/file/file_plugin_test_fixture.hpp"

namespace fs = std::filesystem;
using twk::testing::readFile;
using twk::testing::writeFile;

namespace {

class AssetLibraryTest : public FilePluginTest {
 protected:
  void SetUp() override {
    FilePluginTest::SetUp();
    fs::create_directories(directories.pictures + "/Trip");
    content = "0123456789ABCDEFGHIJ";
    writeFile(directories.pictures + "/Trip/photo.jpg", content);
    // The key the plug-in keeps beside the person's answers.
    library = std::make_shared<twk::PhotoLibrary>(
        directories.pictures,
        twk::PhotoLibrary::identifierKeyInFolder(twk::PermissionStore::current()->folder().string()));
    allowPhotoLibrary();
    asset = library->allAssets().assets.at(0);
    assetURL = "twkfile://localhost/assets-library" + asset.url().absoluteString().substr(16);
  }

  TWKFilesystemURL parsed(const std::string& text) const { return TWKFilesystemURL::fileSystemURLWithString(text); }

  std::string content;
  std::shared_ptr<twk::PhotoLibrary> library;
  twk::PhotoAsset asset;
  std::string assetURL;
};

TEST_F(AssetLibraryTest, BothURLFormsNameTheSameAsset) {
  TWKAssetLibraryFilesystem fileSystem("assets-library", library);
  const auto twkfile = parsed(assetURL);
  const auto direct = parsed(asset.url().absoluteString());
  EXPECT_EQ(twkfile.fileSystemName(), direct.fileSystemName());
  EXPECT_EQ(twkfile.fullPath(), direct.fullPath());
  // The twkfile form is converted and the direct form passes through unchanged, and both must end
  // as the same text.
  EXPECT_EQ(fileSystem.assetLibraryURLForLocalURL(twkfile)->absoluteString(), asset.url().absoluteString());
  EXPECT_EQ(fileSystem.assetLibraryURLForLocalURL(direct)->absoluteString(), asset.url().absoluteString());
  // The two forms differ here: the twkfile URL gives its full path, the direct one only the URL's
  // path, as "asset" is its host.
  EXPECT_EQ(fileSystem.filesystemPathForURL(twkfile), std::optional<std::string>(*twkfile.fullPath()));
  EXPECT_EQ(fileSystem.filesystemPathForURL(direct), std::optional<std::string>("/asset.JPG"));
}

TEST_F(AssetLibraryTest, EntriesKeepTheQueryInTheirName) {
  TWKAssetLibraryFilesystem fileSystem("assets-library", library);
  Json entry = fileSystem.makeEntryForPath("/asset/asset.JPG?id=1234&ext=JPG", false);
  EXPECT_EQ(entry["name"], "asset.JPG?id=1234&ext=JPG");
  EXPECT_EQ(entry["fullPath"], "/asset/asset.JPG?id=1234&ext=JPG");
  EXPECT_EQ(entry["nativeURL"], "assets-library://asset/asset.JPG?id=1234&ext=JPG");
  EXPECT_EQ(entry["filesystemName"], "assets-library");
  EXPECT_EQ(entry["isFile"], true);
  // The transformer is set only now, so the checks above see the untransformed URL. It replaces
  // the whole URL by one built from the query, which proves that the query reaches it.
  fileSystem.setUrlTransformer(
      [](const twk::Url& url) { return *twk::Url::parse("app://localhost/" + url.query().value_or("")); });
  EXPECT_EQ(fileSystem.makeEntryForPath("/asset/asset.JPG?id=1", false)["nativeURL"], "app://localhost/id=1");
}

TEST_F(AssetLibraryTest, ReadsRangesOfTheAssetsBytes) {
  TWKAssetLibraryFilesystem fileSystem("assets-library", library);
  struct Case {
    std::int64_t start, end;
    std::string expected;
  } cases[] = {
      {0, -1, content},  {10, -1, content.substr(10)}, {2, 5, "234"}, {15, 100, content.substr(15)}, {30, -1, ""},
      {-4, 2, "012345"},
  };
  for (const auto& c : cases) {
    std::optional<Bytes> data;
    std::optional<std::string> type;
    // Starts as -1, which is not the success code, so a callback that never ran fails the check
    // for 0. The results are read straight after the call, so the callback has to run within it.
    int code = -1;
    fileSystem.readFileAtURL(parsed(assetURL), c.start, c.end, [&](auto bytes, auto mimeType, int errorCode) {
      data = std::move(bytes);
      type = std::move(mimeType);
      code = errorCode;
    });
    EXPECT_EQ(code, 0);
    ASSERT_TRUE(data) << c.start << ".." << c.end;
    EXPECT_EQ(std::string(data->begin(), data->end()), c.expected) << c.start << ".." << c.end;
    EXPECT_EQ(type, std::optional<std::string>("image/jpeg"));
  }
}

TEST_F(AssetLibraryTest, MissingAssetsAndARefusedLibrary) {
  TWKAssetLibraryFilesystem fileSystem("assets-library", library);
  int code = -1;
  fileSystem.readFileAtURL(parsed("assets-library://asset/asset.JPG?id=NOPE&ext=JPG"), 0, -1,
                           [&](auto data, auto, int errorCode) {
                             EXPECT_FALSE(data);
                             code = errorCode;
                           });
  EXPECT_EQ(code, NOT_FOUND_ERR);

  TWKAssetLibraryFilesystem refused(
      "assets-library", std::make_shared<twk::PhotoLibrary>(directories.pictures + "/Trip/photo.jpg", "key"));
  twk::LogCapture log;
  refused.readFileAtURL(parsed(assetURL), 0, -1, [&](auto data, auto mimeType, int errorCode) {
    EXPECT_FALSE(data);
    EXPECT_FALSE(mimeType);
    code = errorCode;
  });
  EXPECT_EQ(code, SECURITY_ERR);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].rfind("Error: ", 0), 0u);

  TWKPluginResult::Ptr answer;
  refused.getFileMetadataForURL(parsed(assetURL), [&](auto result) { answer = result; });
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status(), TWKCommandStatusIOError);
  ASSERT_TRUE(answer->message() && answer->message()->is_string());
  EXPECT_NE(answer->message()->get<std::string>().find("cannot be read"), std::string::npos);
}

// A page reads and writes the container: a key there would let it work out a picture's
// URL from its name, and one it planted would be the key.
TEST_F(AssetLibraryTest, TheKeyIsKeptOutsideTheContainerAndOneInItIsIgnored) {
  const std::string planted(64, 'a');
  fs::create_directories(directories.library);
  writeFile(directories.library + "/PhotoLibraryKey", planted);
  const auto guessed = twk::PhotoLibrary(directories.pictures, planted).allAssets().assets.at(0).url();
  start();
  expectAnswer(run("getFileMetadata", {guessed.absoluteString()}), TWKCommandStatusIOError, Json(NOT_FOUND_ERR));
  EXPECT_EQ(okMessage(run("getFileMetadata", {assetURL}))["name"], "photo.jpg");
  EXPECT_EQ(readFile(directories.library + "/PhotoLibraryKey"), planted) << "left as it was";
  const auto kept = twk::PermissionStore::current()->folder() / "PhotoLibraryKey";
  EXPECT_EQ(fs::status(kept).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(fs::relative(kept, directories.container).native().rfind("..", 0), 0u) << "outside the container";
}

TEST_F(AssetLibraryTest, ThePageSeesAReadOnlyLibrary) {
  start();
  Json entry = okMessage(run("resolveLocalFileSystemURI", {assetURL}));
  EXPECT_EQ(entry["filesystemName"], "assets-library");

  Json metadata = okMessage(run("getFileMetadata", {assetURL}));
  EXPECT_EQ(metadata["size"], content.size());
  EXPECT_EQ(metadata["name"], "photo.jpg");
  EXPECT_EQ(metadata["type"], "image/jpeg");
  EXPECT_EQ(metadata["fullPath"], *parsed(assetURL).fullPath());
  EXPECT_TRUE(metadata["lastModifiedDate"].is_number_float());
  // The same IO status as a refused library, but with a number as message, since the library
  // itself could be read.
  expectAnswer(run("getFileMetadata", {"assets-library://asset/asset.JPG?id=NOPE"}), TWKCommandStatusIOError,
               Json(NOT_FOUND_ERR));

  // From 0 up to but not including 4, so the first four bytes; the type in the data URL is the
  // asset's own.
  expectAnswer(run("readAsDataURL", {assetURL, 0, 4}), TWKCommandStatusOK, Json("data:image/jpeg;base64,MDEyMw=="));
  expectAnswer(run("getFile", {assetURL, "x"}), TWKCommandStatusMalformedUrl,
               Json("getFile not supported for assets-library URLs."));
  expectAnswer(run("readEntries", {assetURL}), TWKCommandStatusMalformedUrl,
               Json("readEntries not supported for assets-library URLs."));
  expectAnswer(run("removeRecursively", {assetURL}), TWKCommandStatusMalformedUrl,
               Json("removeRecursively not supported for assets-library URLs."));
  expectAnswer(run("remove", {assetURL}), TWKCommandStatusIOError, Json(INVALID_MODIFICATION_ERR));
  expectAnswer(run("getParent", {assetURL}), TWKCommandStatusIOError, Json(NOT_READABLE_ERR));
  // A bare error without any message, unlike the other refusals.
  expectAnswer(run("setMetadata", {assetURL, {{"com.apple.MobileBackup", 1}}}), TWKCommandStatusError, std::nullopt);
  expectAnswer(run("write", {assetURL, "x", 0}), TWKCommandStatusIOError, Json(NO_MODIFICATION_ALLOWED_ERR));
  expectAnswer(run("truncate", {assetURL, 0}), TWKCommandStatusIOError, Json(NO_MODIFICATION_ALLOWED_ERR));
  // The source has to exist, so that the refusal can only come from the library as destination.
  writeFile(documents("a.txt"), "a");
  expectAnswer(run("copyTo", {url("persistent", "/a.txt"), assetURL, "b"}), TWKCommandStatusIOError,
               Json(INVALID_MODIFICATION_ERR));
  // Last on purpose: it covers all the refused changes above at once.
  EXPECT_EQ(readFile(directories.pictures + "/Trip/photo.jpg"), content);
}

// A copy and a move out of the library both write the bytes at the destination. The asset cannot
// be removed, so a move leaves it in place and still succeeds.
TEST_F(AssetLibraryTest, CopyingOrMovingAnAssetOutWritesItsBytesAndKeepsTheAsset) {
  start();
  Json copied = okMessage(run("copyTo", {assetURL, url("persistent", "/"), "copy.jpg"}));
  EXPECT_EQ(copied["fullPath"], "/copy.jpg");
  EXPECT_EQ(copied["isFile"], true);
  EXPECT_EQ(readFile(documents("copy.jpg")), content);

  // The target already exists with other bytes, so the read below shows that a move replaces it.
  writeFile(documents("moved.jpg"), "an older file is replaced");
  Json moved = okMessage(run("moveTo", {assetURL, url("persistent", "/"), "moved.jpg"}));
  EXPECT_EQ(moved["fullPath"], "/moved.jpg");
  EXPECT_EQ(readFile(documents("moved.jpg")), content);
  EXPECT_EQ(readFile(directories.pictures + "/Trip/photo.jpg"), content);

  // A lookup that finds nothing must not leave an empty target behind, which the next check
  // confirms.
  expectAnswer(run("copyTo", {"assets-library://asset/asset.JPG?id=NOPE", url("persistent", "/"), "none.jpg"}),
               TWKCommandStatusIOError, Json(NOT_FOUND_ERR));
  EXPECT_FALSE(fs::exists(documents("none.jpg")));
  // The asset exists this time and the destination folder does not; the code is the same.
  expectAnswer(run("copyTo", {assetURL, url("persistent", "/no/such/dir"), "x.jpg"}), TWKCommandStatusIOError,
               Json(NOT_FOUND_ERR));
  // Counts the direct entries of the documents folder, so anything left by the two failed copies
  // would show up as a fourth.
  EXPECT_EQ(std::distance(fs::directory_iterator(directories.documents), fs::directory_iterator()), 3)
      << "copy.jpg, moved.jpg and NoCloud; no temporary file left";
}

// Reads the asset through the filesystem; the answer, once there is one, is its error
// code and bytes.
struct PendingRead {
  std::optional<int> code;
  std::string bytes;
};

class PhotoLibraryPermissionTest : public AssetLibraryTest {
 protected:
  void SetUp() override {
    AssetLibraryTest::SetUp();
    twk::PermissionStore::current()->forget(twk::PermissionStore::kPhotoLibrary);
  }
  std::shared_ptr<PendingRead> read(TWKFileSystem& fileSystem) {
    auto pending = std::make_shared<PendingRead>();
    fileSystem.readFileAtURL(parsed(assetURL), 0, -1, [pending](auto data, auto, int errorCode) {
      if (data) pending->bytes.assign(data->begin(), data->end());
      pending->code = errorCode;
    });
    return pending;
  }
  void settle() {
    loop->runUntilIdle();
    twk::BackgroundQueue::shared().waitUntilIdle();
    loop->runUntilIdle();
  }
};

TEST_F(PhotoLibraryPermissionTest, TheFirstReadAsksOnceAndAnAllowedLibraryIsReadFromThenOn) {
  auto fileSystem = std::make_shared<TWKAssetLibraryFilesystem>("assets-library", library);
  auto first = read(*fileSystem);
  auto second = read(*fileSystem);
  settle();
  EXPECT_FALSE(first->code) << "nothing is read before the person answers";
  ASSERT_EQ(presenter->alerts().size(), 1u) << "one question for both reads";
  EXPECT_EQ(presenter->alerts()[0].alert.title, "Photos");
  EXPECT_EQ(presenter->alerts()[0].alert.buttons, (std::vector<std::string>{"Allow", "Don't Allow"}));

  ASSERT_TRUE(presenter->answer(0));
  settle();
  EXPECT_EQ(first->code, std::optional<int>(0));
  EXPECT_EQ(first->bytes, content);
  EXPECT_EQ(second->bytes, content);

  // Remembered: later reads, and those of a later run, ask nothing.
  EXPECT_EQ(twk::PhotoLibraryAccess::rememberedAnswer(), std::optional<bool>(true));
  openPermissionStore(temp / "permissions.sqlite");
  EXPECT_EQ(read(*fileSystem)->bytes, content) << "answered at once";
  EXPECT_EQ(presenter->alerts().size(), 1u);
}

TEST_F(PhotoLibraryPermissionTest, ARefusedLibraryReadsAndDescribesNothingAndIsNotAskedAgain) {
  start();
  auto fileSystem = plugin->fileSystemByName("assets-library");
  auto refused = read(*fileSystem);
  settle();
  twk::LogCapture log;
  ASSERT_TRUE(presenter->answer(1));
  settle();
  EXPECT_EQ(refused->code, std::optional<int>(SECURITY_ERR));
  EXPECT_TRUE(refused->bytes.empty());
  EXPECT_TRUE(log.contains("Error: The photo library may not be read: access was not allowed"));

  // The page's own actions: no bytes, no description, and no second question.
  expectAnswer(run("readAsDataURL", {assetURL, 0, -1}), TWKCommandStatusIOError, Json(SECURITY_ERR));
  expectAnswer(run("getFileMetadata", {assetURL}), TWKCommandStatusIOError,
               Json("The photo library may not be read: access was not allowed"));
  expectAnswer(run("copyTo", {assetURL, url("persistent", "/"), "copy.jpg"}), TWKCommandStatusIOError,
               Json(SECURITY_ERR));
  EXPECT_FALSE(fs::exists(documents("copy.jpg")));
  EXPECT_EQ(presenter->alerts().size(), 1u);
  EXPECT_EQ(twk::PhotoLibraryAccess::rememberedAnswer(), std::optional<bool>(false));
}

TEST_F(PhotoLibraryPermissionTest, AnAnswerTheStoreCannotKeepHoldsForTheRun) {
  writeFile(temp / "blocked", "a file where the store's folder would be");
  openPermissionStore(temp / "blocked/permissions.sqlite");
  auto fileSystem = std::make_shared<TWKAssetLibraryFilesystem>("assets-library", library);
  auto first = read(*fileSystem);
  settle();
  ASSERT_TRUE(presenter->answer(0));
  settle();
  EXPECT_EQ(first->bytes, content);
  EXPECT_EQ(read(*fileSystem)->bytes, content) << "answered at once";
  EXPECT_EQ(presenter->alerts().size(), 1u);

  openPermissionStore(temp / "blocked/permissions.sqlite");
  EXPECT_FALSE(twk::PhotoLibraryAccess::rememberedAnswer()) << "the next run asks again";
}

}  // namespace

#include "platform/photos/photo_library.hpp"

#include <glib.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

const std::string kKey = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// The tree holds two listable files, beach.jpg and Holidays/clip.mp4, beside entries that must
// stay out: a text file, a hidden folder and a link to a folder outside Pictures. Adding a picture
// or video in SetUp changes the counts and indexes the tests rely on.
class PhotoLibraryTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the X's in place, so the pattern has to be a writable array rather than a
    // pointer to a literal.
    char pattern[] = "/tmp/twk-photos-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root = pattern;
    fs::create_directories(root + "/Pictures/Holidays");
    fs::create_directories(root + "/Pictures/.thumbnails");
    fs::create_directories(root + "/outside");
    put("Pictures/beach.jpg", "JPEGDATA");
    put("Pictures/Holidays/clip.mp4", "MP4");
    put("Pictures/notes.txt", "not a picture");
    put("Pictures/.thumbnails/t.png", "hidden");
    put("outside/secret.png", "outside");
    // The link's target lies under root but not under Pictures, so following it would bring
    // secret.png into the listing.
    fs::create_directory_symlink(root + "/outside", root + "/Pictures/linked");
  }
  void TearDown() override { fs::remove_all(root); }

  void put(const std::string& relative, const std::string& content) {
    // The stream is a temporary, so the file is flushed and closed by the end of the statement and
    // is complete when a library reads it.
    std::ofstream(root + "/" + relative, std::ios::binary) << content;
  }

  std::string root;
};

TEST_F(PhotoLibraryTest, ListsPicturesAndVideosButNotOtherFilesHiddenOnesOrLinkedTrees) {
  twk::PhotoLibrary library(root + "/Pictures", kKey);
  auto listing = library.allAssets();
  ASSERT_FALSE(listing.failure);
  ASSERT_EQ(listing.assets.size(), 2u);
  EXPECT_EQ(listing.assets[0].filename, "clip.mp4");
  EXPECT_EQ(listing.assets[0].mimeType, std::optional<std::string>("video/mp4"));
  EXPECT_EQ(listing.assets[1].filename, "beach.jpg");
  EXPECT_EQ(listing.assets[1].size, 8u);
  EXPECT_EQ(listing.assets[1].path, root + "/Pictures/beach.jpg");
  EXPECT_TRUE(listing.assets[1].date);
}

TEST_F(PhotoLibraryTest, AssetURLsCarryAStableIdentifierAndFindTheirAssetAgain) {
  twk::PhotoLibrary library(root + "/Pictures", kKey);
  const auto beach = library.allAssets().assets[1];
  const std::string expectedId = library.identifierForRelativePath("beach.jpg");
  EXPECT_EQ(beach.identifier, expectedId);
  EXPECT_EQ(beach.url().absoluteString(), "assets-library://asset/asset.JPG?id=" + expectedId + "&ext=JPG");
  EXPECT_NE(library.identifierForRelativePath("Holidays/clip.mp4"), expectedId);

  // A fresh library (a later run) finds the same asset by the same URL.
  twk::PhotoLibrary later(root + "/Pictures", kKey);
  auto lookup = later.assetForURL(beach.url());
  ASSERT_TRUE(lookup.asset);
  EXPECT_EQ(lookup.asset->path, beach.path);
  EXPECT_FALSE(lookup.failure);
}

TEST_F(PhotoLibraryTest, UnknownIdentifiersAndFilesOutsideTheLibraryAreNotFound) {
  twk::PhotoLibrary library(root + "/Pictures", kKey);
  for (const std::string relative : {"linked/secret.png", "../outside/secret.png", "notes.txt", ".thumbnails/t.png"}) {
    const auto url = *twk::Url::parse(
        "assets-library://asset/asset.PNG?id=" + library.identifierForRelativePath(relative) + "&ext=PNG");
    auto lookup = library.assetForURL(url);
    EXPECT_FALSE(lookup.asset) << relative;
    EXPECT_FALSE(lookup.failure) << relative;
  }
  EXPECT_FALSE(library.assetForURL(*twk::Url::parse("assets-library://asset/asset.JPG")).asset);
}

TEST_F(PhotoLibraryTest, AMovedPictureIsFoundUnderItsNewPathAndItsOldURLNoLonger) {
  twk::PhotoLibrary library(root + "/Pictures", kKey);
  const auto before = library.allAssets().assets[1];
  fs::rename(root + "/Pictures/beach.jpg", root + "/Pictures/Holidays/beach.jpg");
  EXPECT_FALSE(library.assetForURL(before.url()).asset);
  const auto moved = *twk::Url::parse("assets-library://asset/asset.JPG?id=" +
                                      library.identifierForRelativePath("Holidays/beach.jpg"));
  auto lookup = library.assetForURL(moved);
  ASSERT_TRUE(lookup.asset);
  EXPECT_EQ(lookup.asset->path, root + "/Pictures/Holidays/beach.jpg");
}

TEST_F(PhotoLibraryTest, AMissingDirectoryIsAnEmptyLibraryAnUnreadableOneRefusesAccess) {
  twk::PhotoLibrary missing(root + "/NoPictures", kKey);
  auto listing = missing.allAssets();
  EXPECT_FALSE(listing.failure);
  EXPECT_TRUE(listing.assets.empty());

  twk::PhotoLibrary notADirectory(root + "/Pictures/beach.jpg", kKey);
  EXPECT_TRUE(notADirectory.allAssets().failure);
  auto lookup = notADirectory.assetForURL(*twk::Url::parse("assets-library://asset/asset.JPG?id=X&ext=JPG"));
  EXPECT_FALSE(lookup.asset);
  ASSERT_TRUE(lookup.failure);
  EXPECT_NE(lookup.failure->find("cannot be read"), std::string::npos);
}

TEST_F(PhotoLibraryTest, IdentifiersAreKeyedSoThatAPathAloneGivesNoURL) {
  twk::PhotoLibrary library(root + "/Pictures", kKey);
  const std::string id = library.allAssets().assets[1].identifier;
  // What a page could work out from the name alone: the plain digest of "beach.jpg".
  g_autofree gchar* plain = g_compute_checksum_for_string(G_CHECKSUM_SHA256, "beach.jpg", -1);
  std::string guessed(plain, 8);
  for (auto& c : guessed) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_NE(id.substr(0, 8), guessed);
  EXPECT_EQ(id.size(), 36u);
  EXPECT_EQ(id, twk::PhotoLibrary(root + "/Pictures", kKey).identifierForRelativePath("beach.jpg"));
  twk::PhotoLibrary otherContainer(root + "/Pictures", std::string(64, 'f'));
  EXPECT_NE(otherContainer.identifierForRelativePath("beach.jpg"), id);
  EXPECT_FALSE(otherContainer.assetForURL(library.allAssets().assets[1].url()).asset)
      << "another application's URL names nothing here";
}

TEST_F(PhotoLibraryTest, TheKeyIsMadeOnceKeptPrivateAndReadAgain) {
  const std::string folder = root + "/Library";
  fs::create_directories(folder);
  const std::string key = twk::PhotoLibrary::identifierKeyInFolder(folder);
  EXPECT_EQ(key.size(), 64u);
  EXPECT_EQ(twk::PhotoLibrary::identifierKeyInFolder(folder), key) << "a later run reads the same key";
  EXPECT_EQ((fs::status(folder + "/PhotoLibraryKey").permissions() & fs::perms::all),
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1) << "no temporary file left";

  put("Library/PhotoLibraryKey", "short");
  const std::string replaced = twk::PhotoLibrary::identifierKeyInFolder(folder);
  EXPECT_EQ(replaced.size(), 64u);
  EXPECT_NE(replaced, key);
  EXPECT_EQ(twk::PhotoLibrary::identifierKeyInFolder(folder), replaced);

  // A key file that cannot be read now is kept for a later run.
  fs::remove(folder + "/PhotoLibraryKey");
  fs::create_directories(folder + "/PhotoLibraryKey");
  const std::string unreadable = twk::PhotoLibrary::identifierKeyInFolder(folder);
  EXPECT_EQ(unreadable.size(), 64u);
  EXPECT_NE(twk::PhotoLibrary::identifierKeyInFolder(folder), unreadable) << "a key for one run only";
  EXPECT_TRUE(fs::is_directory(folder + "/PhotoLibraryKey"));

  put("file", "not a folder");
  const std::string unwritable = root + "/file/Library";
  const std::string once = twk::PhotoLibrary::identifierKeyInFolder(unwritable);
  EXPECT_EQ(once.size(), 64u);
  EXPECT_NE(twk::PhotoLibrary::identifierKeyInFolder(unwritable), once) << "a key for one run only";
}

TEST(PhotoLibraryDefaultDirectory, FollowsTheXdgSetting) {
  const char* saved = std::getenv("XDG_PICTURES_DIR");
  // Copied before setenv runs, since changing the environment may invalidate the pointer getenv
  // returned.
  const std::string previous = saved ? saved : "";
  ::setenv("XDG_PICTURES_DIR", "/srv/pictures", 1);
  EXPECT_EQ(twk::PhotoLibrary::defaultDirectory(), "/srv/pictures");
  ::unsetenv("XDG_PICTURES_DIR");
  // The fallback depends on the machine's own settings, so only a non-empty answer can be
  // expected.
  EXPECT_FALSE(twk::PhotoLibrary::defaultDirectory().empty());
  if (saved) ::setenv("XDG_PICTURES_DIR", previous.c_str(), 1);
}

}  // namespace

TEST_F(PhotoLibraryTest, AddedPicturesTakeTheFirstFreeNameAndReplaceNothing) {
  put("Pictures/photo_001.jpg", "the user's own");
  const twk::PhotoLibrary library(root + "/Pictures", kKey);
  const auto first = twk::PhotoLibrary::addPicture(root + "/Pictures", "JPEG1", "jpg");
  const auto second = twk::PhotoLibrary::addPicture(root + "/Pictures", "PNG2", "png");
  ASSERT_EQ(first.path, root + "/Pictures/photo_002.jpg") << first.failure.value_or("");
  ASSERT_EQ(second.path, root + "/Pictures/photo_001.png") << second.failure.value_or("");
  std::ifstream own(root + "/Pictures/photo_001.jpg");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(own), {}), "the user's own");
  std::ifstream added(*first.path);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(added), {}), "JPEG1");
  // The library lists what was added.
  EXPECT_EQ(library.allAssets().assets.size(), 5u);

  // A library folder that does not exist yet is made; one that cannot be is a failure.
  EXPECT_TRUE(twk::PhotoLibrary::addPicture(root + "/New/Folder", "x", "jpg").path);
  put("file", "not a folder");
  const auto refused = twk::PhotoLibrary::addPicture(root + "/file/Pictures", "x", "jpg");
  EXPECT_FALSE(refused.path);
  EXPECT_TRUE(refused.failure);
}

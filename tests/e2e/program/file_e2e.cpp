// End-to-end test of the file service in the tanwick program: the page works with
// files through the bridge, shows them through twkfile URLs, and copies a picture out
// of a photo library given to the program (the fixture folder, as the user's pictures
// folder). A page served through the application scheme fetches and shows twkfile URLs
// across origins, which a frame of an opaque origin may not read.
#include "tests/e2e/program/program_e2e_support.hpp"

#include <glib.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using e2e::DataFolder;
using e2e::reports;

namespace {

// The photo library's URL of a picture for the application whose key is `key`, as the
// program names it.
std::string assetURL(const std::string& key, const std::string& relativePath) {
  g_autofree gchar* digest = g_compute_hmac_for_string(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(key.data()),
                                                       key.size(), relativePath.c_str(), -1);
  std::string hex(digest, 32);
  for (auto& c : hex) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::string id = hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) +
                         "-" + hex.substr(20, 12);
  return "assets-library://asset/asset.PNG?id=" + id + "&ext=PNG";
}

}  // namespace

TEST(ProgramFile, ThePageWorksWithFilesAndShowsThemThroughTwkfileURLs) {
  DataFolder data;
  const std::string pictures = std::string(TANWICK_E2E_FIXTURES) + "/pictures";
  setenv("XDG_PICTURES_DIR", pictures.c_str(), 1);
  // The application's key is the test's, so that the test knows the picture's URL and
  // leaves it where the page finds it; the person lets the application read the library.
  const std::string key(64, 'a');
  // The program keeps the key beside the person's answers, out of the data folder.
  const fs::path answers = data.path() + ".permissions";
  fs::create_directories(answers);
  fs::create_directories(data / "Documents");
  std::ofstream(answers / "PhotoLibraryKey") << key;
  std::ofstream(data / "Documents/photo-url.txt") << assetURL(key, "holiday/beach.png");
  std::ofstream(data / "answers.txt") << R"({"button": "Allow"})"
                                      << "\n";
  setenv("TANWICK_DIALOG_ANSWERS", (data / "answers.txt").c_str(), 1);

  const auto process = e2e::runToTheEnd("file", data);
  unsetenv("XDG_PICTURES_DIR");
  unsetenv("TANWICK_DIALOG_ANSWERS");

  EXPECT_EQ(reports(*process), (std::vector<std::string>{
                                   "directory /e2e/ true",
                                   "file /e2e/note.txt true",
                                   "wrote text 13",
                                   "wrote bytes 5",
                                   R"(text "héllo wörld")",
                                   "data URL data:text/plain;base64,aMOpbGxvIHfDtnJsZA==",
                                   "binary string 0,1,127,128,255",
                                   "array buffer bytes[1,127,128]",
                                   "entries data.bin,note.txt",
                                   "copied /e2e/copy.txt",
                                   "moved /moved.txt",
                                   "entries data.bin,note.txt",
                                   "metadata moved.txt 13 text/plain number",
                                   "removed, reading fails with 1",
                                   "image shown 3x2",
                                   "missing image not shown",
                                   "guessed photo refused 1",
                                   "photo copied /beach.png",
                                   "photo shown 7x5",
                                   "DONE",
                               }))
      << process->transcript();

  // The library was read only after the person was asked, once.
  EXPECT_EQ(process->linesStartingWith(R"(Scripted answer to the alert "Photos")").size(), 1u) << process->transcript();

  // What the page made is in the program's data container.
  EXPECT_EQ(fs::file_size(data / "Documents/e2e/note.txt"), 13u);
  EXPECT_EQ(fs::file_size(data / "Documents/beach.png"), fs::file_size(pictures + "/holiday/beach.png"));
  EXPECT_FALSE(fs::exists(data / "Documents/moved.txt"));
}

// The reports cover the headers as well as the bodies: a missing file must answer with a 404 the
// page can read, while the opaque origin's fetch must fail altogether, which fetch reports as a
// TypeError.
TEST(ProgramFile, ApplicationSchemePagesFetchAndShowTwkfileURLsAndOtherOriginsMayNotReadThem) {
  DataFolder data;
  const auto process = e2e::runToTheEnd("file-scheme", data);

  EXPECT_EQ(reports(*process), (std::vector<std::string>{
                                   "origin app://localhost",
                                   R"(fetched 200 Cache-Control=no-cache Content-Type=text/plain "héllo wörld")",
                                   "fetched 200 Cache-Control=no-cache Content-Type=image/png 74 bytes",
                                   R"(missing 404 Cache-Control=no-cache Content-Type=null body "")",
                                   "image shown 3x2",
                                   "missing image not shown",
                                   "opaque origin refused TypeError",
                                   "DONE",
                               }))
      << process->transcript();
}

// Sets up two links in Documents before the program starts: "out" leads to a folder beyond the
// container, "in" to a folder inside it. Operations through the first must be refused and those
// through the second must work, so refusing every link would fail the test too.
TEST(ProgramFile, SymbolicLinksInDocumentsLeadNowhereOutsideTheContainer) {
  DataFolder data;
  DataFolder outsideFolder;
  const fs::path outside = outsideFolder / "";
  fs::create_directories(outside);
  std::ofstream(outside / "secret.txt") << "secret";
  fs::create_directories(data / "Documents/folder");
  std::ofstream(data / "Documents/folder/note.txt") << "inside";
  fs::create_directory_symlink(outside, data / "Documents/out");
  // The relative target is resolved from the link's own folder, so it means Documents/folder.
  fs::create_directory_symlink("folder", data / "Documents/in");

  const auto process = e2e::runToTheEnd("file-links", data);

  EXPECT_EQ(reports(*process), (std::vector<std::string>{
                                   "list out refused 1",
                                   "read out refused 1",
                                   "write out refused 9",
                                   "create out refused 3",
                                   "copy out refused 1",
                                   "metadata out refused 3",
                                   "list in note.txt",
                                   R"(read in "inside")",
                                   "DONE",
                               }))
      << process->transcript();
  // Outside the container nothing was read into it, changed or made.
  EXPECT_EQ(fs::file_size(outside / "secret.txt"), 6u);
  // One entry, the file written above, means that neither the write nor the create made anything
  // through the link.
  EXPECT_EQ(std::distance(fs::directory_iterator(outside), fs::directory_iterator()), 1);
}

// 50 MiB is 50 * 1024 * 1024 = 52428800 bytes, the length the page reports. The tail is the
// pattern's last three bytes, so the page's report and the comparison below rest on the same
// formula.
TEST(ProgramFile, ABufferOfFiftyMebibytesIsWrittenAsItWasAtTheCall) {
  DataFolder data;
  const auto process = e2e::runToTheEnd("file-bulk", data, {.seconds = 60});

  EXPECT_EQ(reports(*process), (std::vector<std::string>{"wrote 52428800", "tail bytes[162,193,224]", "DONE"}))
      << process->transcript();

  // The page's pattern, byte for byte.
  constexpr std::size_t kLength = 50 * 1024 * 1024;
  std::ifstream file(data / "Documents/bulk.bin", std::ios::binary);
  // One byte more than expected, so that a file that is too long gives a larger count instead of
  // passing as a match. For a file of the right length the read ends at the end of the file, and
  // gcount still tells how much arrived.
  std::vector<char> written(kLength + 1);
  file.read(written.data(), static_cast<std::streamsize>(written.size()));
  ASSERT_EQ(static_cast<std::size_t>(file.gcount()), kLength);
  // kLength stands for "no difference", as no valid index reaches it; the loop stops at the first
  // wrong byte.
  std::size_t firstWrong = kLength;
  for (std::size_t i = 0; i < kLength && firstWrong == kLength; ++i) {
    // The cast matters where char is signed: 162 would otherwise compare as -94. The shifted term
    // adds one every 4096 bytes, so byte 0 is 0 and byte 4096 is 1; without it the pattern would
    // repeat every 256 bytes and swapped blocks would go unnoticed.
    if (static_cast<unsigned char>(written[i]) != ((i * 31 + (i >> 12)) & 255)) firstWrong = i;
  }
  EXPECT_EQ(firstWrong, kLength) << "the first byte that differs";
}

TEST(ProgramFile, APageReachesNothingOutsideItsContainerAndNeverChangesItsBundle) {
  DataFolder data;
  // The user's files right beside the data folder, where "root" used to reach.
  const fs::path outside = data.path() + "-outside";
  fs::create_directories(outside);
  std::ofstream(outside / "secret.txt") << "secret";
  const fs::path picture = std::string(TANWICK_E2E_FIXTURES) + "/pictures/holiday/beach.png";
  fs::copy_file(picture, outside / "pic.png");
  fs::create_directories(data / "Documents");
  fs::copy_file(picture, data / "Documents/pic.png");
  const fs::path page = e2e::bundle("file-confine") + "/www/index.html";
  const auto pageSize = fs::file_size(page);

  const auto process = e2e::runToTheEnd("file-confine", data);

  EXPECT_EQ(reports(*process), (std::vector<std::string>{
                                   "paths known",
                                   "list root Documents,Library,tmp",
                                   "list machine refused 1",
                                   "read machine refused 1",
                                   "read absolute refused 1",
                                   "read dots refused 1",
                                   "read file URL refused 1",
                                   "exists outside 0",
                                   "write file URL undefined",
                                   "write absolute refused 9",
                                   "copy out refused 5",
                                   "write bundle refused 9",
                                   "remove bundle refused 6",
                                   "picture inside shown 7x5",
                                   "picture absolute not shown",
                                   "picture dots not shown",
                                   "DONE",
                               }))
      << process->transcript();
  EXPECT_EQ(fs::file_size(outside / "secret.txt"), 6u);
  EXPECT_EQ(std::distance(fs::directory_iterator(outside), fs::directory_iterator()), 2);
  EXPECT_EQ(fs::file_size(page), pageSize);
  fs::remove_all(outside);
}

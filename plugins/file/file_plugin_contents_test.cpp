#include "plugins/file/file_plugin_test_fixture.hpp"

#include "platform/foundation/base64.hpp"
#include "platform/foundation/file_manager_full_disk_testing.hpp"
#include "platform/foundation/log.hpp"
#include "plugins/file/file_error.hpp"
#include "plugins/file/text_encoding.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>

namespace fs = std::filesystem;
using twk::testing::readFile;
using twk::testing::writeFile;

namespace {

// The same seed gives the same bytes on each run, so a failure can be repeated. The low eight bits
// of each random number make one byte.
std::string randomBytes(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (auto& b : bytes) b = static_cast<char>(random() & 0xff);
  return bytes;
}

TEST_F(FilePluginTest, ReadAsTextInRangesAndOnlyAsUTF8) {
  writeFile(documents("letters.txt"), "abcdefg");
  const std::string file = url("persistent", "/letters.txt");
  // The end is exclusive: 2 to 5 covers the characters at 2, 3 and 4.
  expectAnswer(run("readAsText", {file, "utf-8", 2, 5}), TWKCommandStatusOK, Json("cde"));
  expectAnswer(run("readAsText", {file, "UTF-8", 0, -1}), TWKCommandStatusOK, Json("abcdefg"));
  expectAnswer(run("readAsText", {file, "UTF-8", 0, 0}), TWKCommandStatusOK, Json(""));
  // Numbers may also arrive as text.
  expectAnswer(run("readAsText", {file, "UTF-8", "2", "4"}), TWKCommandStatusOK, Json("cd"));

  // A different encoding, none at all, and a near miss without the hyphen. The log capture is made
  // anew in each round, so each refusal has to log its own line.
  for (const Json& encoding : {Json("UTF-16"), Json(), Json("utf8")}) {
    twk::LogCapture log;
    expectAnswer(run("readAsText", {file, encoding, 0, -1}), TWKCommandStatusIOError, Json(ENCODING_ERR));
    EXPECT_TRUE(log.contains("Only UTF-8 encodings are currently supported by readAsText"));
  }
  // In UTF-8 the byte e9 opens a longer sequence, and here the text ends right after it.
  writeFile(documents("latin1.txt"), "caf\xe9");
  expectAnswer(run("readAsText", {url("persistent", "/latin1.txt"), "UTF-8", 0, -1}), TWKCommandStatusIOError,
               Json(ENCODING_ERR));
  // The whole file is valid, but each é takes two bytes and the range 0 to 1 cuts the first in
  // half. Validity is judged on the part that was read.
  writeFile(documents("split.txt"), "\xc3\xa9t\xc3\xa9");
  expectAnswer(run("readAsText", {url("persistent", "/split.txt"), "UTF-8", 0, 1}), TWKCommandStatusIOError,
               Json(ENCODING_ERR));
  // Two things are wrong here, and the unknown filesystem is the one reported.
  expectAnswer(run("readAsText", {url("nosuch", "/a"), "UTF-16", 0, -1}), TWKCommandStatusIOError, Json(NOT_FOUND_ERR));
  expectAnswer(run("readAsText", {url("persistent", "/missing"), "UTF-8", 0, -1}), TWKCommandStatusIOError,
               Json(NOT_FOUND_ERR));
  // A directory has no content to read and is answered like a missing file.
  expectAnswer(run("readAsText", {url("persistent", "/"), "UTF-8", 0, -1}), TWKCommandStatusIOError,
               Json(NOT_FOUND_ERR));
}

TEST_F(FilePluginTest, ReadAsDataURLCarriesTheTypeAndBase64) {
  writeFile(documents("style.css"), "p{}");
  // The type comes from the extension. Three bytes fill one Base64 group, so there is no padding.
  expectAnswer(run("readAsDataURL", {url("persistent", "/style.css"), 0, -1}), TWKCommandStatusOK,
               Json("data:text/css;base64,cHt9"));
  writeFile(documents("blob"), "ab");
  expectAnswer(run("readAsDataURL", {url("persistent", "/blob"), 0, -1}), TWKCommandStatusOK,
               Json("data:*/*;base64,YWI="));
  expectAnswer(run("readAsDataURL", {url("persistent", "/missing.css"), 0, -1}), TWKCommandStatusIOError,
               Json(NOT_FOUND_ERR));
  expectAnswer(run("readAsDataURL", {url("nosuch", "/a"), 0, -1}), TWKCommandStatusIOError, Json(NOT_FOUND_ERR));
}

TEST_F(FilePluginTest, LargeReadsComeOutWholeAcrossReadPieces) {
  // Sizes around the read piece (768 KiB) and Base64's groups of three.
  for (size_t size : {size_t(786432 * 2 + 1), size_t(786432 + 2), size_t(786431)}) {
    const std::string content = randomBytes(size, static_cast<unsigned>(size));
    writeFile(documents("big.bin"), content);
    const std::string file = url("persistent", "/big.bin");

    Json buffer = okMessage(run("readAsArrayBuffer", {file, 0, -1}));
    EXPECT_EQ(buffer, twk::arrayBufferMessage(Bytes(std::vector<std::uint8_t>(content.begin(), content.end()))))
        << size;

    Json dataURL = okMessage(run("readAsDataURL", {file, 1, -1}));
    EXPECT_EQ(dataURL, Json("data:*/*;base64," + twk::base64Encode(std::string_view(content).substr(1)))) << size;

    Json binary = okMessage(run("readAsBinaryString", {file, 5, 100005}));
    std::string expected;
    twk::appendBytesAsCharacters(expected,
                                 std::span(reinterpret_cast<const std::uint8_t*>(content.data()) + 5, 100000));
    EXPECT_EQ(binary, Json(expected)) << size;
  }
}

TEST_F(FilePluginTest, ReadAsArrayBufferAndBinaryStringKeepEveryByte) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  writeFile(documents("all.bin"), all);
  const std::string file = url("persistent", "/all.bin");

  Json buffer = okMessage(run("readAsArrayBuffer", {file, 254, -1}));
  EXPECT_EQ(buffer, twk::arrayBufferMessage(Bytes(std::vector<std::uint8_t>{254, 255})));
  Json empty = okMessage(run("readAsArrayBuffer", {file, 10, 10}));
  EXPECT_EQ(empty, twk::arrayBufferMessage(Bytes()));

  const std::string binary = okMessage(run("readAsBinaryString", {file, 0, -1})).get<std::string>();
  ASSERT_TRUE(twk::isValidUTF8(binary));
  std::vector<unsigned> codes;
  for (size_t i = 0; i < binary.size();) {
    const auto lead = static_cast<unsigned char>(binary[i]);
    if (lead < 0x80) {
      codes.push_back(lead);
      i += 1;
    } else {
      codes.push_back(((lead & 0x1f) << 6) | (static_cast<unsigned char>(binary[i + 1]) & 0x3f));
      i += 2;
    }
  }
  ASSERT_EQ(codes.size(), 256u);
  for (unsigned b = 0; b < 256; ++b) EXPECT_EQ(codes[b], b);

  expectAnswer(run("readAsBinaryString", {url("persistent", "/missing"), 0, -1}), TWKCommandStatusIOError,
               Json(NOT_FOUND_ERR));
}

TEST_F(FilePluginTest, WriteAtAPositionCutsThenAppends) {
  const std::string file = url("persistent", "/f.txt");
  writeFile(documents("f.txt"), "0123456789");
  // At position 0 the shorter text replaces the longer one, and nothing of the old tail remains.
  expectAnswer(run("write", {file, "abc", 0}), TWKCommandStatusOK, Json(3));
  EXPECT_EQ(readFile(documents("f.txt")), "abc");

  writeFile(documents("f.txt"), "0123456789");
  expectAnswer(run("write", {file, "xy", 4}), TWKCommandStatusOK, Json(2));
  EXPECT_EQ(readFile(documents("f.txt")), "0123xy");

  writeFile(documents("f.txt"), "0123456789");
  // With no bytes to add, the write still cuts the file at the position.
  expectAnswer(run("write", {file, "", 4}), TWKCommandStatusOK, Json(0.0));
  EXPECT_EQ(readFile(documents("f.txt")), "0123");

  // The file is four bytes long at this point, so two zeros fill the gap before the Z at offset 6.
  expectAnswer(run("write", {file, "Z", 6}), TWKCommandStatusOK, Json(1));
  EXPECT_EQ(readFile(documents("f.txt")), std::string("0123\0\0Z", 7)) << "beyond the end: zeros up to the position";

  // UTF-8 bytes are counted.
  expectAnswer(run("write", {file, "é", "1"}), TWKCommandStatusOK, Json(2));
  EXPECT_EQ(readFile(documents("f.txt")), "0\xc3\xa9");

  expectAnswer(run("write", {file, Json::binary({0, 255, 7}), 0}), TWKCommandStatusOK, Json(3));
  EXPECT_EQ(readFile(documents("f.txt")), std::string("\0\xff\x07", 3));

  // Unlike the existing file above, a missing one is not padded up to the position.
  expectAnswer(run("write", {url("persistent", "/new.txt"), "fresh", 3}), TWKCommandStatusOK, Json(5));
  EXPECT_EQ(readFile(documents("new.txt")), "fresh") << "a new file holds the data alone";

  fs::create_directories(documents("dir"));
  expectAnswer(run("write", {url("persistent", "/dir"), "x", 0}), TWKCommandStatusError,
               Json(INVALID_MODIFICATION_ERR));
}

TEST_F(FilePluginTest, AWriteOfTheWrongKindChangesNothing) {
  writeFile(documents("f.txt"), "0123456789");
  // The position is 2, so if the file were cut before the data is checked, only "01" would be
  // left.
  for (const Json& data : {Json(42), Json::object(), Json(), Json::array({"a"})}) {
    SCOPED_TRACE(data.dump());
    expectAnswer(run("write", {url("persistent", "/f.txt"), data, 2}), TWKCommandStatusError,
                 Json("Invalid parameter type"));
    EXPECT_EQ(readFile(documents("f.txt")), "0123456789");
  }
  // No data argument at all gets the same answer.
  expectAnswer(run("write", {url("persistent", "/f.txt")}), TWKCommandStatusError, Json("Invalid parameter type"));
}

TEST_F(FilePluginTest, AFailedWriteKeepsWhatWasThere) {
  const std::string file = url("persistent", "/big.bin");
  const std::string old = randomBytes(100000, 1);
  const std::string replacement = randomBytes(60000, 2);
  const auto folderItems = [&] { return std::distance(fs::directory_iterator(directories.documents), {}); };
  // Started before the items are counted, because the plug-in creates directories of its own in
  // Documents.
  start();
  writeFile(documents("big.bin"), old);
  const auto itemsBefore = folderItems();
  {
    // The replacement has 60000 bytes and cannot fit in 50000. The limit ends with this block, so
    // the rewrite further down can succeed.
    twk::testing::FullDiskAfter full(50000);
    // The whole file rewritten: old content or new, never an empty or half file.
    expectAnswer(run("write", {file, replacement, 0}), TWKCommandStatusError, Json(INVALID_MODIFICATION_ERR));
    // Compared inside EXPECT_TRUE so that a failure does not print 100000 random bytes.
    EXPECT_TRUE(readFile(documents("big.bin")) == old) << "the old content was lost";
    EXPECT_EQ(folderItems(), itemsBefore) << "the unfinished new content was left behind";
    // From a later position: what lies before it stays.
    expectAnswer(run("write", {file, replacement, 1000}), TWKCommandStatusError, Json(INVALID_MODIFICATION_ERR));
    const std::string after = readFile(documents("big.bin"));
    // Only the first 1000 bytes are promised. What followed them was cut before the failed
    // addition, so no exact length is demanded.
    EXPECT_GE(after.size(), 1000u);
    EXPECT_TRUE(after.compare(0, 1000, old, 0, 1000) == 0) << "bytes before the position changed";
  }
  // A rewrite that succeeds keeps the file's permissions.
  ASSERT_EQ(::chmod(documents("big.bin").c_str(), 0640), 0);
  expectAnswer(run("write", {file, "new", 0}), TWKCommandStatusOK, Json(3));
  EXPECT_EQ(readFile(documents("big.bin")), "new");
  struct stat info;
  ASSERT_EQ(::stat(documents("big.bin").c_str(), &info), 0);
  // The mask drops the file type bits from st_mode and keeps the permissions.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST_F(FilePluginTest, WritesToANamedPipeAreRefusedAndTheServiceGoesOn) {
  ASSERT_EQ(::mkfifo(documents("pipe").c_str(), 0600), 0);
  // A reader keeps the test from hanging where pipes are opened blindly; without one,
  // each write would hold a worker of the pool for good.
  const int reader = ::open(documents("pipe").c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  // Position 0 takes the path that replaces the file and 3 the one that cuts and appends. Both are
  // tried twice.
  for (int position : {0, 3, 0, 3}) {
    expectAnswer(run("write", {url("persistent", "/pipe"), "abc", position}), TWKCommandStatusError,
                 Json(INVALID_MODIFICATION_ERR));
  }
  char byte;
  // This descriptor is open for writing as well, so an empty pipe makes read fail at once instead
  // of reporting end of file with 0.
  EXPECT_LT(::read(reader, &byte, 1), 0) << "bytes went into the pipe";
  ::close(reader);
  // The replacing write must not have put a regular file where the pipe was.
  EXPECT_TRUE(fs::is_fifo(documents("pipe")));
  // An ordinary read afterwards shows that the background work still gets its turn.
  writeFile(documents("f.txt"), "still here");
  expectAnswer(run("readAsText", {url("persistent", "/f.txt"), "UTF-8", 0, -1}), TWKCommandStatusOK,
               Json("still here"));
}

TEST_F(FilePluginTest, TruncateAnswersTheNewLength) {
  writeFile(documents("ten.txt"), "0123456789");
  expectAnswer(run("truncate", {url("persistent", "/ten.txt"), 4}), TWKCommandStatusOK, Json(4));
  EXPECT_EQ(readFile(documents("ten.txt")), "0123");
  // Growing works too: from 4 bytes to 20.
  expectAnswer(run("truncate", {url("persistent", "/ten.txt"), 20}), TWKCommandStatusOK, Json(20));
  EXPECT_EQ(fs::file_size(documents("ten.txt")), 20u);
  // A negative position is refused by the disk and changes nothing.
  expectAnswer(run("truncate", {url("persistent", "/ten.txt"), -1}), TWKCommandStatusOK, Json(20));
}

}  // namespace

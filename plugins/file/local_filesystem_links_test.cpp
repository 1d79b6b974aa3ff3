// Every operation of a local filesystem against a tree with symbolic links that lead
// out of the root, links that stay inside it, and a named pipe.
#include "platform/foundation/log.hpp"
#include "plugins/file/file_error.hpp"
#include "plugins/file/file_test_support.hpp"
#include "plugins/file/local_filesystem.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <map>

namespace fs = std::filesystem;
using twk::testing::readFile;
using twk::testing::writeFile;

namespace {

// Every item under a folder: its relative path and its content ("<dir>" for folders,
// "-> target" for links).
std::map<std::string, std::string> snapshot(const fs::path& folder) {
  std::map<std::string, std::string> items;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string relative = fs::relative(entry.path(), folder).string();
    if (entry.is_symlink()) {
      items[relative] = "-> " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_directory()) {
      items[relative] = "<dir>";
    } else {
      items[relative] = readFile(entry.path().string());
    }
  }
  return items;
}

std::span<const std::uint8_t> bytesOf(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

class LocalFilesystemLinksTest : public testing::Test {
 public:  // the operations of the table below reach the fixture's helpers
  // outside/            a folder next to the root that no operation may reach
  //   file.txt, dir/
  // root/
  //   own.txt
  //   sub/file.txt, sub/dir/
  //   escape       -> ../outside                 (relative, out)
  //   escapeAbs    -> <temp>/outside             (absolute, out)
  //   escapeChain  -> hop -> sub/../escape       (a chain that ends out)
  //   inside       -> sub                        (relative, in)
  //   insideAbs    -> <temp>/root/sub            (absolute, in)
  //   insideChain  -> sub/up/inside, sub/up -> .. (a chain through ".." that stays in)
  //   outsideFile  -> ../outside/file.txt        (the last component leads out)
  void SetUp() override {
    fs::create_directories(temp / "outside/dir");
    writeFile(temp / "outside/file.txt", "outside");
    fs::create_directories(at("sub/dir"));
    writeFile(at("sub/file.txt"), "inside");
    writeFile(at("own.txt"), "own");
    fs::create_directory_symlink("../outside", at("escape"));
    fs::create_directory_symlink(temp / "outside", at("escapeAbs"));
    fs::create_directory_symlink("sub/../escape", at("hop"));
    fs::create_directory_symlink("hop", at("escapeChain"));
    fs::create_directory_symlink("sub", at("inside"));
    fs::create_directory_symlink(root() + "/sub", at("insideAbs"));
    fs::create_directory_symlink("..", at("sub/up"));
    fs::create_directory_symlink("sub/up/inside", at("insideChain"));
    fs::create_symlink("../outside/file.txt", at("outsideFile"));
    fileSystem = std::make_shared<TWKLocalFilesystem>("persistent", root());
  }

  std::string root() const { return temp / "root"; }
  std::string at(const std::string& relative) const { return root() + "/" + relative; }
  static TWKFilesystemURL url(const std::string& fullPath) {
    return TWKFilesystemURL::fileSystemURLWithString("twkfile://localhost/persistent" + fullPath);
  }
  TWKPluginResult::Ptr copyOrMove(const std::string& source, const std::string& directory, const std::string& name,
                                  bool copy) {
    TWKPluginResult::Ptr answer;
    fileSystem->copyFileToURL(url(directory), name, fileSystem, url(source), copy,
                              [&](TWKPluginResult::Ptr result) { answer = result; });
    return answer;
  }
  TWKPluginResult::Ptr metadata(const std::string& fullPath) {
    TWKPluginResult::Ptr answer;
    fileSystem->getFileMetadataForURL(url(fullPath), [&](TWKPluginResult::Ptr result) { answer = result; });
    return answer;
  }
  int readError(const std::string& fullPath) {
    int code = -1;
    fileSystem->readFileAtURL(url(fullPath), 0, -1, [&](auto, auto, int errorCode) { code = errorCode; });
    return code;
  }

  twk::testing::TemporaryDirectory temp;
  std::shared_ptr<TWKLocalFilesystem> fileSystem;
};

void expectStatus(const TWKPluginResult::Ptr& result, unsigned status, std::optional<Json> message = std::nullopt) {
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status(), status) << (result->message() ? result->message()->dump() : "no message");
  if (message) {
    EXPECT_EQ(result->message(), message);
  }
}

// One operation through a folder link `via` ("/escape", "/inside", ...): `leadsOut`
// tells which kind of link it is. Each checks the answer and, for links that stay
// inside, that the work was done in root/sub.
struct Operation {
  const char* name;
  std::function<void(LocalFilesystemLinksTest& test, const std::string& via, bool leadsOut)> run;
};

TEST_F(LocalFilesystemLinksTest, NoOperationReachesThroughALinkOutOfTheRoot) {
  twk::LogCapture capture;  // the refusals are logged where the operation logs failures
  const std::string written = "written";
  const Operation operations[] = {
      {"list",
       [](auto& t, const std::string& via, bool out) {
         auto answer = t.fileSystem->readEntriesAtURL(t.url(via));
         if (out) return expectStatus(answer, TWKCommandStatusIOError, Json(NOT_FOUND_ERR));
         expectStatus(answer, TWKCommandStatusOK);
         EXPECT_EQ(answer->message()->size(), 3u) << answer->message()->dump();
       }},
      {"resolve",
       [](auto& t, const std::string& via, bool out) {
         auto answer = t.fileSystem->entryForLocalURI(t.url(via + "/file.txt"));
         expectStatus(answer, out ? TWKCommandStatusIOError : TWKCommandStatusOK);
       }},
      {"read", [](auto& t, const std::string& via,
                  bool out) { EXPECT_EQ(t.readError(via + "/file.txt"), out ? NOT_FOUND_ERR : 0); }},
      {"write",
       [&written](auto& t, const std::string& via, bool out) {
         for (bool append : {false, true}) {
           auto answer = t.fileSystem->writeToFileAtURL(t.url(via + "/file.txt"), bytesOf(written), append);
           if (out) {
             expectStatus(answer, TWKCommandStatusError, Json(INVALID_MODIFICATION_ERR));
           } else {
             expectStatus(answer, TWKCommandStatusOK, Json(written.size()));
           }
         }
         if (!out) {
           EXPECT_EQ(readFile(t.at("sub/file.txt")), written + written);
         }
       }},
      {"truncate",
       [](auto& t, const std::string& via, bool out) {
         expectStatus(t.fileSystem->truncateFileAtURL(t.url(via + "/file.txt"), 2), TWKCommandStatusOK,
                      Json(out ? 0 : 2));
         if (!out) {
           EXPECT_EQ(readFile(t.at("sub/file.txt")), "in");
         }
       }},
      {"metadata",
       [](auto& t, const std::string& via, bool out) {
         auto answer = t.metadata(via + "/file.txt");
         if (out) return expectStatus(answer, TWKCommandStatusError, Json(ABORT_ERR));
         expectStatus(answer, TWKCommandStatusOK);
         EXPECT_EQ((*answer->message())["size"], 6);
       }},
      {"set metadata",
       [](auto& t, const std::string& via, bool out) {
         auto answer = t.fileSystem->setMetadataForURL(t.url(via + "/file.txt"), {{"com.apple.MobileBackup", 1}});
         // Extended attributes may be unsupported where the test runs; only the refusal is certain.
         if (out) expectStatus(answer, TWKCommandStatusError);
       }},
      {"create file",
       [](auto& t, const std::string& via, bool out) {
         auto answer = t.fileSystem->getFileForURL(t.url(via), "new.txt", {{"create", true}});
         if (out) return expectStatus(answer, TWKCommandStatusIOError, Json(ABORT_ERR));
         expectStatus(answer, TWKCommandStatusOK);
         EXPECT_TRUE(fs::is_regular_file(t.at("sub/new.txt")));
       }},
      {"create folder",
       [](auto& t, const std::string& via, bool out) {
         auto answer = t.fileSystem->getFileForURL(t.url(via), "new", {{"create", true}, {"getDir", true}});
         if (out) return expectStatus(answer, TWKCommandStatusIOError, Json(ABORT_ERR));
         expectStatus(answer, TWKCommandStatusOK);
         EXPECT_TRUE(fs::is_directory(t.at("sub/new")));
       }},
      {"get existing",
       [](auto& t, const std::string& via, bool out) {
         auto answer = t.fileSystem->getFileForURL(t.url(via), "file.txt", Json::object());
         expectStatus(answer, out ? TWKCommandStatusIOError : TWKCommandStatusOK);
       }},
      {"copy out of",
       [](auto& t, const std::string& via, bool out) {
         auto answer = t.copyOrMove(via + "/file.txt", "/", "copied.txt", true);
         if (out) {
           expectStatus(answer, TWKCommandStatusIOError, Json(NOT_FOUND_ERR));
           EXPECT_FALSE(fs::exists(t.at("copied.txt")));
           return;
         }
         expectStatus(answer, TWKCommandStatusOK);
         EXPECT_EQ(readFile(t.at("copied.txt")), "inside");
       }},
      {"copy into",
       [](auto& t, const std::string& via, bool out) {
         auto answer = t.copyOrMove("/own.txt", via, "own.txt", true);
         if (out) return expectStatus(answer, TWKCommandStatusIOError, Json(NOT_FOUND_ERR));
         expectStatus(answer, TWKCommandStatusOK);
         EXPECT_EQ(readFile(t.at("sub/own.txt")), "own");
       }},
      {"move out of",
       [](auto& t, const std::string& via, bool out) {
         auto answer = t.copyOrMove(via + "/file.txt", "/", "moved.txt", false);
         if (out) return expectStatus(answer, TWKCommandStatusIOError);
         expectStatus(answer, TWKCommandStatusOK);
         EXPECT_FALSE(fs::exists(t.at("sub/file.txt")));
       }},
      {"move into",
       [](auto& t, const std::string& via, bool out) {
         auto answer = t.copyOrMove("/own.txt", via, "own.txt", false);
         if (out) {
           expectStatus(answer, TWKCommandStatusIOError, Json(NOT_FOUND_ERR));
           EXPECT_EQ(readFile(t.at("own.txt")), "own");
           return;
         }
         expectStatus(answer, TWKCommandStatusOK);
         EXPECT_EQ(readFile(t.at("sub/own.txt")), "own");
       }},
      {"remove",
       [](auto& t, const std::string& via, bool out) {
         auto answer = t.fileSystem->removeFileAtURL(t.url(via + "/file.txt"));
         if (out) return expectStatus(answer, TWKCommandStatusIOError, Json(NO_MODIFICATION_ALLOWED_ERR));
         expectStatus(answer, TWKCommandStatusOK);
         EXPECT_FALSE(fs::exists(t.at("sub/file.txt")));
       }},
      {"remove recursively",
       [](auto& t, const std::string& via, bool out) {
         auto answer = t.fileSystem->recursiveRemoveFileAtURL(t.url(via + "/dir"));
         if (out) return expectStatus(answer, TWKCommandStatusIOError, Json(NO_MODIFICATION_ALLOWED_ERR));
         expectStatus(answer, TWKCommandStatusOK);
         EXPECT_FALSE(fs::exists(t.at("sub/dir")));
       }},
  };
  const std::pair<const char*, bool> links[] = {{"/escape", true},  {"/escapeAbs", true},  {"/escapeChain", true},
                                                {"/inside", false}, {"/insideAbs", false}, {"/insideChain", false}};
  for (const auto& operation : operations) {
    for (const auto& [via, out] : links) {
      SCOPED_TRACE(std::string(operation.name) + " through " + via);
      // A fresh tree for every case: the operations that succeed change it.
      fs::remove_all(temp.path());
      fs::create_directories(temp.path());
      SetUp();
      const auto outsideBefore = snapshot(temp / "outside");
      const auto rootBefore = snapshot(root());
      operation.run(*this, via, out);
      EXPECT_EQ(snapshot(temp / "outside"), outsideBefore) << "something outside the root changed";
      if (out) {
        EXPECT_EQ(snapshot(root()), rootBefore) << "a refused operation changed the root";
      }
    }
  }
}

TEST_F(LocalFilesystemLinksTest, ALinkToAFileOutsideIsNeitherReadNorWrittenButMayBeRemoved) {
  const auto outsideBefore = snapshot(temp / "outside");
  EXPECT_EQ(readError("/outsideFile"), NOT_FOUND_ERR);
  expectStatus(fileSystem->writeToFileAtURL(url("/outsideFile"), bytesOf("x"), false), TWKCommandStatusError,
               Json(INVALID_MODIFICATION_ERR));
  expectStatus(fileSystem->writeToFileAtURL(url("/outsideFile"), bytesOf("x"), true), TWKCommandStatusError,
               Json(INVALID_MODIFICATION_ERR));
  expectStatus(fileSystem->truncateFileAtURL(url("/outsideFile"), 0), TWKCommandStatusOK, Json(0));
  {
    twk::LogCapture capture;
    expectStatus(metadata("/outsideFile"), TWKCommandStatusError, Json(ABORT_ERR));
  }
  EXPECT_EQ(copyOrMove("/outsideFile", "/", "copy.txt", true)->status(), TWKCommandStatusIOError);
  EXPECT_FALSE(fs::exists(at("copy.txt")));
  EXPECT_EQ(snapshot(temp / "outside"), outsideBefore);

  // The link is an item of the root: moving or removing it never touches its target.
  expectStatus(copyOrMove("/outsideFile", "/sub", "moved", false), TWKCommandStatusOK);
  EXPECT_TRUE(fs::is_symlink(at("sub/moved")));
  expectStatus(fileSystem->removeFileAtURL(url("/sub/moved")), TWKCommandStatusOK);
  EXPECT_FALSE(fs::exists(fs::symlink_status(at("sub/moved"))));
  EXPECT_EQ(snapshot(temp / "outside"), outsideBefore);
}

TEST_F(LocalFilesystemLinksTest, ANamedPipeIsRefusedWithoutWaitingForItsOtherEnd) {
  ASSERT_EQ(::mkfifo(at("pipe").c_str(), 0600), 0);
  const auto checkEveryOperation = [&] {
    const auto refused = Json(INVALID_MODIFICATION_ERR);
    expectStatus(fileSystem->writeToFileAtURL(url("/pipe"), bytesOf("abc"), true), TWKCommandStatusError, refused);
    expectStatus(fileSystem->writeToFileAtURL(url("/pipe"), bytesOf("abc"), false), TWKCommandStatusError, refused);
    expectStatus(fileSystem->truncateFileAtURL(url("/pipe"), 0), TWKCommandStatusOK, Json(0));
    EXPECT_EQ(readError("/pipe"), NOT_FOUND_ERR);
    EXPECT_EQ(fileSystem->readEntriesAtURL(url("/pipe"))->status(), TWKCommandStatusIOError);
    EXPECT_EQ(copyOrMove("/pipe", "/", "copied", true)->status(), TWKCommandStatusIOError);
    EXPECT_FALSE(fs::exists(fs::symlink_status(at("copied"))));
    EXPECT_TRUE(fs::is_fifo(at("pipe"))) << "the pipe was replaced";
  };
  {
    // With a reader at the other end nothing blocks even where the pipe is opened, so
    // this pass shows a write that goes into the pipe instead of being refused.
    const int reader = ::open(at("pipe").c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    checkEveryOperation();
    char byte;
    EXPECT_LT(::read(reader, &byte, 1), 0) << "bytes were written into the pipe";
    ::close(reader);
  }
  // Without one, opening it to write would wait for a reader for good.
  if (!HasFailure()) checkEveryOperation();
}

}  // namespace

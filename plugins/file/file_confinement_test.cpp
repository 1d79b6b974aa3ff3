// A page reaches the application's data container (read and write) and its bundle (read
// only), whatever form its paths take, and nothing else on the machine.
#include "plugins/file/file_error.hpp"
#include "plugins/file/file_plugin_test_fixture.hpp"
#include "plugins/file/filesystem_url_protocol.hpp"

#include <algorithm>

namespace fs = std::filesystem;
using twk::testing::readFile;
using twk::testing::writeFile;

namespace {

struct HostileCase {
  const char* what;
  std::string action;
  Json arguments;
  unsigned status;
  std::optional<Json> message;
};

class FileConfinementTest : public FilePluginTest {
 protected:
  void SetUp() override {
    FilePluginTest::SetUp();
    // A folder of the user's beside the container, and the links a page might find (or
    // another program might leave) in Documents.
    fs::create_directories(outside());
    writeFile(outside() + "/secret.txt", "secret");
    writeFile(documents("a.txt"), "alpha");
    fs::create_directory_symlink(outside(), documents("out"));
    fs::create_directory_symlink("../../outside", documents("rel"));
    fs::create_symlink(outside() + "/secret.txt", documents("secret-link.txt"));
    writeFile(temp / "App/www/index.html", "<p>app</p>");
    start();
  }

  std::string outside() const { return temp / "outside"; }
  std::string fromRoot(const std::string& relative) const { return url("root", "/" + relative); }

  void expectCases(const std::vector<HostileCase>& cases) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ": " + c.action + " " + c.arguments.dump());
      expectAnswer(run(c.action, c.arguments), c.status, c.message);
    }
  }

  // Nothing outside was changed, made or removed, and the bundle is as it was.
  void expectOutsideAndBundleUntouched() {
    EXPECT_EQ(readFile(outside() + "/secret.txt"), "secret");
    EXPECT_EQ(std::distance(fs::directory_iterator(outside()), fs::directory_iterator()), 1);
    EXPECT_EQ(readFile(temp / "App/www/index.html"), "<p>app</p>");
    EXPECT_EQ(std::distance(fs::recursive_directory_iterator(temp / "App"), fs::recursive_directory_iterator()), 2);
    EXPECT_FALSE(fs::exists(temp / "made.txt"));
  }
};

TEST_F(FileConfinementTest, RootIsTheApplicationsContainerUnderItsOwnName) {
  const auto all = plugin->fileSystems();
  const auto position = std::find_if(all.begin(), all.end(), [](auto& f) { return f->name() == "root"; });
  ASSERT_NE(position, all.end());
  const Json root = okMessage(run("requestFileSystem", {position - all.begin(), 0}));
  EXPECT_EQ(root["name"], "root");
  EXPECT_EQ(root["root"]["fullPath"], "/");
  EXPECT_EQ(root["root"]["name"], "/");
  EXPECT_EQ(root["root"]["nativeURL"], "file://" + container + "/");

  std::vector<std::string> names;
  for (const auto& entry : okMessage(run("readEntries", {url("root", "/")}))) names.push_back(entry["name"]);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Documents", "Library", "tmp"}));

  EXPECT_EQ(okMessage(run("readAsText", {fromRoot("Documents/a.txt"), "UTF-8", 0, -1})), "alpha");
  EXPECT_EQ(okMessage(run("write", {fromRoot("Documents/b.txt"), "beta", 0})), 4);
  EXPECT_EQ(readFile(documents("b.txt")), "beta");
  Json mapped = okMessage(run("resolveLocalFileSystemURI", {"file://" + container + "/Library"}));
  EXPECT_EQ(mapped["filesystemName"], "library") << "a deeper root still wins over the container";
}

TEST_F(FileConfinementTest, NoPathFormReadsOrTestsAFileOutside) {
  const Json missing = NOT_FOUND_ERR;
  expectCases({
      {"the machine's own file", "readAsText", {fromRoot("etc/passwd"), "UTF-8", 0, -1}, 6, missing},
      {"climbing out of root", "readAsText", {fromRoot("../outside/secret.txt"), "UTF-8", 0, -1}, 6, missing},
      {"escaped dots", "readAsText", {fromRoot("%2E%2E/%2E%2E/outside/secret.txt"), "UTF-8", 0, -1}, 6, missing},
      {"an absolute path below root",
       "readAsText",
       {url("root", outside() + "/secret.txt"), "UTF-8", 0, -1},
       6,
       missing},
      {"climbing out of the bundle",
       "readAsText",
       {url("bundle", "/../outside/secret.txt"), "UTF-8", 0, -1},
       6,
       missing},
      {"a folder link", "readAsText", {url("persistent", "/out/secret.txt"), "UTF-8", 0, -1}, 6, missing},
      {"a relative folder link", "readAsText", {fromRoot("Documents/rel/secret.txt"), "UTF-8", 0, -1}, 6, missing},
      {"a file link", "readAsText", {url("documents", "/secret-link.txt"), "UTF-8", 0, -1}, 6, missing},
      {"a file URL outside", "readAsText", {"file://" + outside() + "/secret.txt", "UTF-8", 0, -1}, 6, missing},
      {"a file URL climbing out",
       "readAsText",
       {"file://" + container + "/Documents/../../outside/secret.txt", "UTF-8", 0, -1},
       6,
       missing},
      {"a file URL through a link",
       "readAsText",
       {"file://" + documents("out/secret.txt"), "UTF-8", 0, -1},
       6,
       missing},
      {"a documents URL", "readAsText", {"documents://../outside/secret.txt", "UTF-8", 0, -1}, 6, missing},
      {"another host", "readAsText", {"twkfile://elsewhere/root/etc/passwd", "UTF-8", 0, -1}, 6, missing},
      {"bytes of the machine's file", "readAsArrayBuffer", {"file:///etc/passwd", 0, -1}, 6, missing},
      {"listing the machine", "readEntries", {fromRoot("etc")}, 6, missing},
      {"listing through a link", "readEntries", {url("persistent", "/out")}, 6, missing},
      {"resolving a file URL outside", "resolveLocalFileSystemURI", {"file:///etc/passwd"}, 9, Json(ENCODING_ERR)},
      {"metadata outside", "getFileMetadata", {"file://" + outside() + "/secret.txt"}, 6, Json(ENCODING_ERR)},
      {"a path outside exists", "testFileExists", {outside() + "/secret.txt"}, 1, Json(0)},
      {"a machine folder exists", "testDirectoryExists", {"/etc"}, 1, Json(0)},
      {"a link's target exists", "testFileExists", {documents("secret-link.txt")}, 1, Json(0)},
      {"a relative path exists", "testFileExists", {"../outside/secret.txt"}, 1, Json(0)},
  });
  // The parent of the root is the root itself, still the container.
  EXPECT_EQ(okMessage(run("getParent", {fromRoot("..")}))["nativeURL"], "file://" + container + "/");
  expectOutsideAndBundleUntouched();
}

TEST_F(FileConfinementTest, NoPathFormChangesOrMakesAnythingOutside) {
  const Json refusedWrite = INVALID_MODIFICATION_ERR;
  expectCases({
      {"writing through a folder link", "write", {url("persistent", "/out/secret.txt"), "gone", 0}, 9, refusedWrite},
      {"writing through a file link", "write", {url("persistent", "/secret-link.txt"), "gone", 0}, 9, refusedWrite},
      {"writing above root", "write", {fromRoot("../made.txt"), "x", 0}, 1, Json(1)},
      {"writing to a file URL outside", "write", {"file://" + outside() + "/secret.txt", "gone", 0}, 0, std::nullopt},
      {"truncating through a link", "truncate", {url("persistent", "/out/secret.txt"), 0}, 1, Json(0)},
      {"creating through a link",
       "getFile",
       {url("persistent", "/out"), "made.txt", {{"create", true}}},
       6,
       Json(ABORT_ERR)},
      {"copying out through a link",
       "copyTo",
       {url("persistent", "/a.txt"), url("persistent", "/out"), "a.txt"},
       6,
       Json(NOT_FOUND_ERR)},
      {"copying to a file URL outside",
       "copyTo",
       {url("persistent", "/a.txt"), "file://" + outside(), "a.txt"},
       6,
       Json(ENCODING_ERR)},
      {"moving in from outside",
       "moveTo",
       {"file://" + outside() + "/secret.txt", url("persistent", "/")},
       6,
       Json(ENCODING_ERR)},
      {"removing a file URL outside", "remove", {"file://" + outside() + "/secret.txt"}, 0, std::nullopt},
      {"removing root through dots",
       "removeRecursively",
       {fromRoot("Documents/..")},
       6,
       Json(NO_MODIFICATION_ALLOWED_ERR)},
      {"removing a folder link", "removeRecursively", {url("persistent", "/out")}, 1, std::nullopt},
  });
  EXPECT_EQ(okMessage(run("getFile", {url("persistent", "/"), "../../../made.txt", {{"create", true}}}))["fullPath"],
            "/made.txt");
  // What was made "above" a root stays in it, and the removed link took nothing with it.
  EXPECT_EQ(readFile(container + "/made.txt"), "x");
  EXPECT_TRUE(fs::exists(documents("made.txt")));
  EXPECT_FALSE(fs::exists(documents("out")));
  expectOutsideAndBundleUntouched();
}

TEST_F(FileConfinementTest, TheBundleIsReadOnly) {
  const std::string page = url("bundle", "/www/index.html");
  const Json noModification = NO_MODIFICATION_ALLOWED_ERR;
  expectCases({
      {"writing", "write", {page, "changed", 0}, 9, Json(INVALID_MODIFICATION_ERR)},
      {"appending a new file", "write", {url("bundle", "/www/new.js"), "x", 0}, 9, Json(INVALID_MODIFICATION_ERR)},
      {"writing through a file URL",
       "write",
       {"file://" + (temp / "App/www/index.html"), "changed", 0},
       9,
       Json(INVALID_MODIFICATION_ERR)},
      {"truncating", "truncate", {page, 0}, 6, noModification},
      {"creating a file", "getFile", {url("bundle", "/www"), "new.js", {{"create", true}}}, 6, Json(ABORT_ERR)},
      {"creating a folder", "getDirectory", {url("bundle", "/"), "new", {{"create", true}}}, 6, Json(ABORT_ERR)},
      {"marking for backup", "setMetadata", {page, {{"com.apple.MobileBackup", 1}}}, 9, std::nullopt},
      {"removing", "remove", {page}, 6, noModification},
      {"removing a folder", "removeRecursively", {url("bundle", "/www")}, 6, noModification},
      {"moving out", "moveTo", {page, url("persistent", "/")}, 6, noModification},
      {"copying in", "copyTo", {url("persistent", "/a.txt"), url("bundle", "/www")}, 6, noModification},
      {"moving in", "moveTo", {url("persistent", "/a.txt"), url("bundle", "/www")}, 6, noModification},
  });
  EXPECT_EQ(okMessage(run("readAsText", {page, "UTF-8", 0, -1})), "<p>app</p>");
  EXPECT_EQ(okMessage(run("copyTo", {page, url("persistent", "/")}))["fullPath"], "/index.html");
  EXPECT_EQ(readFile(documents("index.html")), "<p>app</p>");
  EXPECT_EQ(readFile(documents("a.txt")), "alpha");
  expectOutsideAndBundleUntouched();
}

// What an <img> or a fetch of a twkfile URL gets: the same confinement as a page action.
TEST_F(FileConfinementTest, TwkfileLoadsServeNothingOutside) {
  const auto load = [](const std::string& text) {
    struct Client : TWKURLProtocolClient {
      void didReceiveResponse(const TWKHTTPURLResponse& response, TWKURLCacheStoragePolicy) override {
        status = response.statusCode;
      }
      void didLoadData(std::span<const std::uint8_t> data) override {
        body.append(reinterpret_cast<const char*>(data.data()), data.size());
      }
      void didLoadFile(twk::FileHandle file, std::uint64_t offset, std::uint64_t length) override {
        std::vector<std::uint8_t> bytes(length);
        if (auto got = file.readAt(offset, bytes)) didLoadData(std::span(bytes).first(got.value()));
      }
      void didFinishLoading() override {}
      void didFailWithError(const std::string&) override {}
      int status = 0;
      std::string body;
    };
    auto client = std::make_shared<Client>();
    TWKFilesystemURLProtocol::protocolWithRequest({*twk::Url::parse(text)}, client)->startLoading();
    return std::to_string(client->status) + " " + client->body;
  };
  allowPhotoLibrary();
  fs::copy_file(temp / "outside/secret.txt", temp / "outside/pic.png");
  for (const std::string& text : {fromRoot("etc/passwd"), fromRoot("../outside/secret.txt"),
                                  fromRoot("%2E%2E/outside/secret.txt"), url("root", outside() + "/secret.txt"),
                                  url("persistent", "/out/secret.txt"), url("documents", "/secret-link.txt"),
                                  fromRoot("Documents/rel/secret.txt"), url("bundle", "/../outside/secret.txt")}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(load(text), "404 ");
  }
  EXPECT_EQ(load(fromRoot("Documents/a.txt")), "200 alpha");
  EXPECT_EQ(load(url("bundle", "/www/index.html")), "200 <p>app</p>");
  fs::remove(temp / "outside/pic.png");
}

}  // namespace

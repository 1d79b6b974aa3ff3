// The file plug-in behind the real bridge: commands in the page's array form, answers
// read back from the callback statements that reach the page.
#include "host/command_delegate_impl.hpp"
#include "host/testing/test_host.hpp"
#include "platform/foundation/base64.hpp"
#include "platform/headless/headless_run_loop.hpp"
#include "plugins/file/file_error.hpp"
#include "plugins/file/file_plugin.hpp"
#include "plugins/file/file_test_support.hpp"

#include <gtest/gtest.h>

using twk::testing::readFile;
using twk::testing::writeFile;

namespace {

// Each test gets its own temporary container, run loop and host, and calls starts again at 0, so
// the callback ids a test expects depend on nothing but its own commands.
class FilePluginBridgeTest : public testing::Test {
 protected:
  void SetUp() override {
    loop = twk::HeadlessRunLoop::install();
    std::filesystem::create_directories(temp / "container/Documents");
    directories = TWKFileDirectories::inContainer(temp / "container", temp / "App");
    // Moves the pictures directory under the temporary one as well, next to the container.
    directories.pictures = temp / "Pictures";
    host = std::make_unique<TWKTestHost>();
  }
  // Background work goes first and the loop second, because work that is just finishing may still
  // post to the loop. Nothing should be left running when the members are destroyed.
  void TearDown() override {
    twk::BackgroundQueue::shared().waitUntilIdle();
    loop->runUntilIdle();
  }

  // The settings are in place before the plug-in is added, so it finds them when it chooses its
  // filesystems.
  std::shared_ptr<TWKFile> addPlugin(const Json& settings = Json::object()) {
    host->viewController()->setSettings(settings);
    return host->addPlugin<TWKFile>("File", directories);
  }

  // Sends one command and waits for its callback statement.
  TWKPageCallback call(const std::string& action, const Json& arguments) {
    // The number of callbacks so far is also the index at which the next one will stand.
    const size_t before = host->callbacks().size();
    const std::string callbackId = "File" + std::to_string(++calls);
    EXPECT_TRUE(host->send(Json::array({callbackId, "File", action, arguments})));
    EXPECT_TRUE(loop->runUntil([&] { return host->callbacks().size() > before; }));
    // Goes on after the first callback until nothing is left to run, so that a second answer to
    // the same command would show up in the count below.
    twk::BackgroundQueue::shared().waitUntilIdle();
    loop->runUntilIdle();
    const auto callbacks = host->callbacks();
    EXPECT_EQ(callbacks.size(), before + 1) << action;
    // A failed EXPECT does not stop the function, so this keeps a missing callback from being read
    // past the end.
    if (callbacks.size() <= before) return {};
    EXPECT_EQ(callbacks[before].callbackId, callbackId);
    return callbacks[before];
  }

  twk::testing::TemporaryDirectory temp;
  std::shared_ptr<twk::HeadlessRunLoop> loop;
  TWKFileDirectories directories;
  std::unique_ptr<TWKTestHost> host;
  int calls = 0;
};

TEST_F(FilePluginBridgeTest, BytesTravelBothWaysAsByteBuffers) {
  addPlugin();
  const std::string file = "twkfile://localhost/persistent/data.bin";
  const Json buffer = {{"TWKType", "ArrayBuffer"},
                       {"data", twk::base64Encode(std::string_view("\x00\x01\xfe\xff", 4))}};
  EXPECT_EQ(call("write", {file, buffer, 0}), (TWKPageCallback{"File1", TWKCommandStatusOK, 4, false}));
  EXPECT_EQ(readFile(directories.documents + "/data.bin"), std::string("\x00\x01\xfe\xff", 4));

  // Start 1 skips the zero byte and end -1 reads to the end of the file.
  const auto read = call("readAsArrayBuffer", {file, 1, -1});
  EXPECT_EQ(read.status, TWKCommandStatusOK);
  // The bytes themselves, which the page gets as an ArrayBuffer.
  EXPECT_EQ(read.message, Json::binary({1, 254, 255}));
}

// The setting names are in lower case here. One extra filesystem follows temporary, persistent and
// assets-library, which makes four, with cache at index 3.
TEST_F(FilePluginBridgeTest, PreferencesComeFromTheHostsSettings) {
  addPlugin({{"iosextrafilesystems", "cache"}, {"iospersistentfilelocation", "library"}});
  const auto all = call("requestAllFileSystems", Json::array());
  ASSERT_EQ(all.message.size(), 4u);
  EXPECT_EQ(all.message[3]["filesystemName"], "cache");
  // With the location set to library, persistent is rooted in the files directory below Library.
  writeFile(directories.library + "/files/a.txt", "in library");
  EXPECT_EQ(call("readAsText", {"twkfile://localhost/persistent/a.txt", "UTF-8", 0, -1}).message, "in library");
}

TEST_F(FilePluginBridgeTest, AnswersWithoutMessageAndErrorsReachThePage) {
  addPlugin();
  EXPECT_EQ(call("getFile", {"twkfile://localhost/nosuch/a", "b"}),
            (TWKPageCallback{"File1", TWKCommandStatusNoResult, Json(), false}));
  EXPECT_EQ(call("getFile", {"twkfile://localhost/persistent/", "missing"}),
            (TWKPageCallback{"File2", TWKCommandStatusIOError, NOT_FOUND_ERR, false}));
}

TEST_F(FilePluginBridgeTest, NativeURLsGoThroughTheDelegatesTransformer) {
  addPlugin();
  // Set after the plug-in was added, and still applied to the entry it builds.
  host->viewController()->commandDelegate()->setUrlTransformer(
      [](const twk::Url& url) { return *twk::Url::parse("app://localhost/_app_file_" + url.path()); });
  writeFile(directories.documents + "/a.txt", "a");
  const auto entry = call("resolveLocalFileSystemURI", {"twkfile://localhost/persistent/a.txt"});
  EXPECT_EQ(entry.message["nativeURL"], "app://localhost/_app_file_" + directories.documents + "/a.txt");
}

}  // namespace

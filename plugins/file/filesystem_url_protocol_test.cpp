#include "plugins/file/filesystem_url_protocol.hpp"

#include "plugins/file/asset_library_filesystem.hpp"
#include "plugins/file/file_plugin_test_fixture.hpp"

#include <random>

using twk::testing::writeFile;

namespace {

// Records the calls of one load in order.
class RecordingClient : public TWKURLProtocolClient {
 public:
  void didReceiveResponse(const TWKHTTPURLResponse& response, TWKURLCacheStoragePolicy policy) override {
    events.push_back("response");
    responses.push_back(response);
    policies.push_back(policy);
  }
  void didLoadData(std::span<const std::uint8_t> data) override {
    events.push_back("data");
    body.append(reinterpret_cast<const char*>(data.data()), data.size());
    if (onData) onData();
  }
  // Reads the range at once, as a request that wants it would, and notes where it was.
  void didLoadFile(twk::FileHandle file, std::uint64_t offset, std::uint64_t length) override {
    events.push_back("file");
    ranges.emplace_back(offset, length);
    std::string bytes(length, '\0');
    auto got = file.readAt(offset, std::span(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size()));
    body += bytes.substr(0, got ? got.value() : 0);
    if (onData) onData();
  }
  void didFinishLoading() override { events.push_back("finished"); }
  void didFailWithError(const std::string&) override { events.push_back("failed"); }

  std::vector<std::string> events;
  std::vector<TWKHTTPURLResponse> responses;
  std::vector<TWKURLCacheStoragePolicy> policies;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;  // of the files handed over
  std::string body;
  std::function<void()> onData;
};

class FilesystemURLProtocolTest : public FilePluginTest {
 protected:
  // The text must parse as a URL, since the result is dereferenced unchecked. The local `protocol`
  // keeps the load alive while it runs; the delivery's weak pointer alone would not.
  std::shared_ptr<RecordingClient> load(const std::string& text) {
    auto client = std::make_shared<RecordingClient>();
    auto protocol = TWKFilesystemURLProtocol::protocolWithRequest({*twk::Url::parse(text)}, client);
    protocol->startLoading();
    return client;
  }
};

TEST_F(FilesystemURLProtocolTest, AnExistingFileIs200WithTypeAndBytes) {
  start();
  writeFile(documents("page.html"), "<h1>hi</h1>");
  auto client = load(url("persistent", "/page.html"));
  EXPECT_EQ(client->events, (std::vector<std::string>{"response", "file", "finished"}));
  ASSERT_EQ(client->responses.size(), 1u);
  const auto& response = client->responses[0];
  EXPECT_EQ(response.statusCode, 200);
  EXPECT_EQ(response.httpVersion, "HTTP/1.1");
  EXPECT_EQ(response.url.absoluteString(), url("persistent", "/page.html"));
  EXPECT_EQ(response.headerFields,
            (std::map<std::string, std::string>{{"Cache-Control", "no-cache"}, {"Content-Type", "text/html"}}));
  EXPECT_EQ(response.expectedContentLength, std::optional<std::uint64_t>(11));
  EXPECT_EQ(client->policies[0], TWKURLCacheStoragePolicy::NotAllowed);
  EXPECT_EQ(client->body, "<h1>hi</h1>");
}

TEST_F(FilesystemURLProtocolTest, MissingFilesAndUnknownFilesystemsAre404WithoutBody) {
  start();
  allowPhotoLibrary();
  std::filesystem::create_directories(documents("dir"));
  for (const std::string& text :
       {url("persistent", "/missing.html"), url("nosuch", "/a.html"), url("persistent", "/dir"),
        std::string("twkfile://localhost/assets-library/asset/asset.JPG?id=NOPE")}) {
    SCOPED_TRACE(text);
    auto client = load(text);
    EXPECT_EQ(client->events, (std::vector<std::string>{"response", "finished"}));
    ASSERT_EQ(client->responses.size(), 1u);
    EXPECT_EQ(client->responses[0].statusCode, 404);
    EXPECT_EQ(client->responses[0].headerFields, (std::map<std::string, std::string>{{"Cache-Control", "no-cache"}}));
    EXPECT_TRUE(client->body.empty());
  }
}

TEST_F(FilesystemURLProtocolTest, AFileOnDiskIsHandedOverAsItsWholeRangeNotReadAndStopsWhenAsked) {
  start();
  std::string content(3 * 1024 * 1024 + 5, '\0');
  std::mt19937 random(7);
  for (auto& c : content) c = static_cast<char>(random());
  writeFile(documents("movie.bin"), content);

  auto whole = load(url("persistent", "/movie.bin"));
  EXPECT_EQ(whole->events, (std::vector<std::string>{"response", "file", "finished"}));
  EXPECT_EQ(whole->ranges, (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{0, content.size()}}));
  EXPECT_TRUE(whole->body == content);

  auto client = std::make_shared<RecordingClient>();
  auto protocol =
      TWKFilesystemURLProtocol::protocolWithRequest({*twk::Url::parse(url("persistent", "/movie.bin"))}, client);
  client->onData = [&protocol] { protocol->stopLoading(); };
  protocol->startLoading();
  EXPECT_EQ(client->events, (std::vector<std::string>{"response", "file"})) << "nothing after the stop";
}

TEST_F(FilesystemURLProtocolTest, AssetsAreServedToo) {
  start();
  allowPhotoLibrary();
  writeFile(directories.pictures + "/p.png", "PNGDATA");
  auto assets = std::dynamic_pointer_cast<TWKAssetLibraryFilesystem>(plugin->fileSystemByName("assets-library"));
  auto asset = assets->library()->allAssets().assets.at(0);
  auto client = load("twkfile://localhost/assets-library" + asset.url().absoluteString().substr(16));
  ASSERT_EQ(client->responses.size(), 1u);
  EXPECT_EQ(client->responses[0].statusCode, 200);
  EXPECT_EQ(client->responses[0].headerFields["Content-Type"], "image/png");
  EXPECT_EQ(client->body, "PNGDATA");
}

TEST(FilesystemURLProtocolRequests, ClaimsOnlyTheTwkfileSchemeAsWritten) {
  const auto request = [](const char* text) { return twk::URLRequest{*twk::Url::parse(text)}; };
  EXPECT_TRUE(TWKFilesystemURLProtocol::canInitWithRequest(request("twkfile://localhost/persistent/a")));
  // Parsing keeps the scheme's case as written, so the upper-case form is not claimed.
  EXPECT_FALSE(TWKFilesystemURLProtocol::canInitWithRequest(request("TWKFILE://localhost/persistent/a")));
  EXPECT_FALSE(TWKFilesystemURLProtocol::canInitWithRequest(request("file:///a")));
  // Both leave "//localhost/p/a" once the scheme and colon are gone, so the differing scheme does
  // not count.
  EXPECT_TRUE(TWKFilesystemURLProtocol::requestIsCacheEquivalent(request("twkfile://localhost/p/a"),
                                                                 request("other://localhost/p/a")));
  EXPECT_FALSE(TWKFilesystemURLProtocol::requestIsCacheEquivalent(request("twkfile://localhost/p/a"),
                                                                  request("twkfile://localhost/p/b")));
  EXPECT_EQ(
      TWKFilesystemURLProtocol::canonicalRequestForRequest(request("twkfile://localhost/p/a")).url.absoluteString(),
      "twkfile://localhost/p/a");
}

}  // namespace

#include "webview/url_scheme_handler.hpp"

#include "host/view_controller.hpp"
#include "platform/foundation/container.hpp"
#include "platform/foundation/type_registry.hpp"
#include "platform/headless/headless_run_loop.hpp"
#include "platform/headless/headless_web_view.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

using Headers = std::vector<std::pair<std::string, std::string>>;

class URLSchemeHandlerTest : public testing::Test {
 protected:
  void SetUp() override {
    write("www/index.html", "<h1>start</h1>");
    write("www/js/app.js", "app()");
    write("www/guide/index.html", "<h1>guide</h1>");
    write("www/a b.txt", "spaced");
    write("www/data.zzqunknown", "?");
    write("www/video/clip.MP4", "0123456789");
    write("secret.txt", "outside the web folder");
    write("device/photo.png", "png");
    host->setBundleDirectory(bundle.string());
    host->setWwwFolderName("www");
    host->setStartPage("index.html");
    host->setAppScheme("app");
    configuration.setURLSchemeHandler(handler, "app");
    configuration.setURLSchemeHandler(handler, "other");
    view = std::make_shared<twk::HeadlessWebView>(twk::Rect{}, configuration);
  }
  void TearDown() override { fs::remove_all(bundle); }

  // Creates the missing parent folders first, because an output stream creates none. The stream is
  // a temporary, so it is flushed and closed at the end of the statement and the file is complete
  // before a request reads it.
  void write(const std::string& relative, const std::string& contents) {
    fs::create_directories((bundle / relative).parent_path());
    std::ofstream(bundle / relative, std::ios::binary) << contents;
  }

  // Sends a GET unless the view's default says otherwise, and expects the task to be finished when
  // the call returns, without a run loop being turned. A caller's extra request supplies headers
  // such as Range; its URL is overwritten here. The URL must parse, since the result is
  // dereferenced unchecked.
  std::shared_ptr<twk::HeadlessURLSchemeTask> request(const std::string& url, twk::URLRequest extra = {}) {
    extra.url = *twk::Url::parse(url);
    auto task = view->requestURLScheme(extra);
    EXPECT_TRUE(task && task->finished() && task->misuses() == 0) << url;
    return task;
  }

  std::shared_ptr<twk::HeadlessRunLoop> loop = twk::HeadlessRunLoop::install();
  // The process number keeps test programs that run at the same time out of each other's folders.
  // Tests of one process share the name one after another, which works because TearDown removes
  // the folder.
  fs::path bundle = fs::temp_directory_path() / ("twk-scheme-" + std::to_string(getpid()));
  std::shared_ptr<TWKViewController> host = TWKViewController::create();
  std::shared_ptr<TWKURLSchemeHandler> handler = std::make_shared<TWKURLSchemeHandler>(host);
  twk::WebViewConfiguration configuration;
  std::shared_ptr<twk::HeadlessWebView> view;
};

TEST_F(URLSchemeHandlerTest, ServesTheWebFolderWithStatusTypeAndExactlyThreeHeaderFields) {
  const std::string js = twk::mimeTypeForExtension("js").value();
  struct Case {
    std::string url;
    int status;
    std::string mimeType;
    std::string body;
  };
  const Case cases[] = {
      {"app://localhost/", 200, "text/html", "<h1>start</h1>"},
      {"app://localhost", 200, "text/html", "<h1>start</h1>"},
      {"app://localhost/settings/profile", 200, "text/html", "<h1>start</h1>"},
      {"app://localhost/index.html?x=1#top", 200, "text/html", "<h1>start</h1>"},
      // A folder's page is its index.html; without one, the folder is a route.
      {"app://localhost/guide/", 200, "text/html", "<h1>guide</h1>"},
      {"app://localhost/guide", 200, "text/html", "<h1>start</h1>"},
      {"app://localhost/js/", 200, "text/html", "<h1>start</h1>"},
      {"app://localhost/js/app.js", 200, js, "app()"},
      {"app://localhost/a%20b.txt", 200, "text/plain", "spaced"},
      {"app://localhost/data.zzqunknown", 200, "application/octet-stream", "?"},
      {"app://localhost/missing.css", 404, "text/css", ""},
      // Percent-decoded once: "%2520" names a file "a%20b.txt", which does not exist.
      {"app://localhost/a%2520b.txt", 404, "text/plain", ""},
      // Never out of the web folder.
      {"app://localhost/%2e%2e/secret.txt", 404, "text/plain", ""},
      {"app://localhost/js/..%2F..%2Fsecret.txt", 404, "text/plain", ""},
      {"app://localhost/js/%2e%2e/index.html", 200, "text/html", "<h1>start</h1>"},
      // Any file of the device behind "/_app_file_".
      {"app://localhost/_app_file_" + (bundle / "device/photo.png").string(), 200, "image/png", "png"},
      {"app://localhost/_app_file_", 404, "text/html", ""},
      // Only the application's own scheme.
      {"other://localhost/index.html", 404, "text/html", ""},
  };
  for (const auto& c : cases) {
    auto task = request(c.url);
    ASSERT_TRUE(task && task->response()) << c.url;
    const auto& response = *task->response();
    EXPECT_EQ(response.url.absoluteString(), c.url);
    EXPECT_EQ(response.statusCode, c.status) << c.url;
    EXPECT_EQ(response.mimeType, c.mimeType) << c.url;
    // Only the application's own frames may embed its pages.
    EXPECT_EQ(response.headerFields, (Headers{{"Content-Type", c.mimeType},
                                              {"Cache-Control", "no-cache"},
                                              {"Content-Security-Policy", "frame-ancestors 'self'"}}))
        << c.url;
    EXPECT_EQ(task->data(), c.body) << c.url;
  }
}

TEST_F(URLSchemeHandlerTest, AStartPageThatIsAFolderServesItsIndexPageForEveryRoute) {
  write("www/main.html", "<h1>main</h1>");
  for (const char* startPage : {"/", "./", "guide/"}) {
    host->setStartPage(startPage);
    const std::string expected = std::string(startPage) == "guide/" ? "<h1>guide</h1>" : "<h1>start</h1>";
    for (const char* url : {"app://localhost/settings/profile", "app://localhost/js/"}) {
      auto task = request(url);
      ASSERT_TRUE(task && task->response()) << startPage << " " << url;
      EXPECT_EQ(task->response()->statusCode, 200) << startPage << " " << url;
      EXPECT_EQ(task->data(), expected) << startPage << " " << url;
    }
  }
  // A web folder's root is its own index.html's, whatever the start page.
  host->setStartPage("main.html");
  EXPECT_EQ(request("app://localhost/")->data(), "<h1>start</h1>");
  EXPECT_EQ(request("app://localhost/route")->data(), "<h1>main</h1>");
}

TEST_F(URLSchemeHandlerTest, MediaComesWithItsLengthAndInTheRangesAsked) {
  struct Case {
    std::optional<std::string> range;
    int status;
    std::string body;
    Headers headers;
  };
  const std::string mp4 = twk::mimeTypeForExtension("mp4").value();
  const Case cases[] = {
      {std::nullopt, 200, "0123456789", {{"Content-Type", mp4}, {"Content-Length", "10"}, {"Accept-Ranges", "bytes"}}},
      {"bytes=2-5",
       206,
       "2345",
       {{"Content-Type", mp4}, {"Content-Length", "4"}, {"Content-Range", "bytes 2-5/10"}, {"Accept-Ranges", "bytes"}}},
      {"bytes=8-",
       206,
       "89",
       {{"Content-Type", mp4}, {"Content-Length", "2"}, {"Content-Range", "bytes 8-9/10"}, {"Accept-Ranges", "bytes"}}},
      {"bytes=-3",
       206,
       "789",
       {{"Content-Type", mp4}, {"Content-Length", "3"}, {"Content-Range", "bytes 7-9/10"}, {"Accept-Ranges", "bytes"}}},
      {"bytes=10-", 416, "", {{"Content-Type", mp4}, {"Content-Range", "bytes */10"}, {"Accept-Ranges", "bytes"}}},
  };
  for (const auto& c : cases) {
    twk::URLRequest extra;
    if (c.range) extra.allHTTPHeaderFields["Range"] = *c.range;
    // The extension is compared without regard to case.
    auto task = request("app://localhost/video/clip.MP4", extra);
    ASSERT_TRUE(task && task->response());
    const auto& response = *task->response();
    const auto label = c.range.value_or("(whole)");
    EXPECT_EQ(response.statusCode, c.status) << label;
    EXPECT_EQ(response.headerFields, c.headers) << label;
    EXPECT_EQ(task->data(), c.body) << label;
    // A refused range announces no length in its headers, so the expected length is compared just
    // for the answers that have one.
    if (c.status != 416) {
      EXPECT_EQ(response.expectedContentLength, static_cast<std::int64_t>(c.body.size())) << label;
    }
  }

  // A missing media file is answered like a missing file of another kind, with the three general
  // header fields and without Accept-Ranges or a length.
  auto missing = request("app://localhost/missing.mp3");
  ASSERT_TRUE(missing && missing->response());
  EXPECT_EQ(missing->response()->statusCode, 404);
  EXPECT_EQ(missing->response()->headerFields.size(), 3u);
  EXPECT_TRUE(missing->data().empty());
}

TEST_F(URLSchemeHandlerTest, DeviceFilesOnlyFromTheDataContainerAndTheBundle) {
  const fs::path home = bundle / "container";
  auto container = twk::Container::openAt(home.string());
  ASSERT_TRUE(container);
  // The current container is state outside the fixture, which is why it is set back to null at the
  // end of the test.
  twk::Container::setCurrent(container);
  std::ofstream(home / "Documents/note.txt") << "mine";
  // A link inside the container that leads out of it.
  fs::create_symlink("/etc/hostname", home / "Documents/link.txt");
  std::ofstream(fs::temp_directory_path() / ("twk-scheme-outside-" + std::to_string(getpid()))) << "theirs";
  // The file lies next to the bundle folder in the temporary directory. It is readable and exists,
  // so a 403 for it can come just from the check of its place.
  const std::string outside = (fs::temp_directory_path() / ("twk-scheme-outside-" + std::to_string(getpid()))).string();

  struct Case {
    std::string path;
    int status;
    std::string body;
  };
  // The place is judged before the existence is reported: a missing file inside an allowed folder
  // is 404, a file outside is 403. The link is judged by its target. In the last row, with "/tmp"
  // as temporary directory, the four ".." lead from Documents to the container, the bundle, "/tmp"
  // and "/", which leaves "/etc/hostname".
  const Case cases[] = {
      {(home / "Documents/note.txt").string(), 200, "mine"},
      {(bundle / "device/photo.png").string(), 200, "png"},
      {(home / "Documents/missing.txt").string(), 404, ""},
      {outside, 403, ""},
      {"/etc/hostname", 403, ""},
      {(home / "Documents/link.txt").string(), 403, ""},
      {(home / "Documents/../../../../etc/hostname").string(), 403, ""},
  };
  for (const auto& c : cases) {
    auto task = request("app://localhost/_app_file_" + c.path);
    ASSERT_TRUE(task && task->response()) << c.path;
    EXPECT_EQ(task->response()->statusCode, c.status) << c.path;
    EXPECT_EQ(task->data(), c.body) << c.path;
  }
  twk::Container::setCurrent(nullptr);
  // TearDown removes just the bundle folder, and this file is not in it.
  fs::remove(outside);
}

TEST_F(URLSchemeHandlerTest, HeadAnswersLikeGetWithoutTheBody) {
  // One plain file, one media file and one missing file, because their answers have different
  // header fields. For the media file the equality includes Content-Length, so HEAD announces the
  // 10 bytes it does not send.
  for (const char* url :
       {"app://localhost/js/app.js", "app://localhost/video/clip.MP4", "app://localhost/missing.css"}) {
    auto get = request(url);
    auto head = view->requestURLScheme(twk::URLRequest{*twk::Url::parse(url)}, "HEAD");
    ASSERT_TRUE(get && get->response() && head && head->finished() && head->response()) << url;
    EXPECT_EQ(head->response()->statusCode, get->response()->statusCode) << url;
    EXPECT_EQ(head->response()->headerFields, get->response()->headerFields) << url;
    EXPECT_EQ(head->data(), "") << url;
  }
}

TEST_F(URLSchemeHandlerTest, EveryAudioAndVideoTypeIsServedInRangesSeveralRangesAsOneMultipartAnswer) {
  write("www/media/tone.webm", "abcdefgh");
  write("www/media/tone.ogg", "abcdefgh");
  // isMediaExtension says no to both of these extensions, as the last test shows, yet they have to
  // be served in ranges too. The decision therefore cannot rest on that list alone.
  for (const char* name : {"tone.webm", "tone.ogg"}) {
    twk::URLRequest part;
    part.allHTTPHeaderFields["Range"] = "bytes=1-2";
    auto task = request(std::string("app://localhost/media/") + name, part);
    ASSERT_TRUE(task && task->response()) << name;
    EXPECT_EQ(task->response()->statusCode, 206) << name;
    EXPECT_EQ(task->data(), "bc") << name;
  }
  // Several ranges come as one multipart answer, a part a range, in the order asked.
  twk::URLRequest several;
  // Of 8 bytes, "0-1" gives two, the open "6-" ends at 7, and "20-30" lies wholly behind the end.
  // The last one is left out and does not turn the answer into a 416, since other ranges can be
  // met.
  several.allHTTPHeaderFields["Range"] = "bytes=0-1, 6-,20-30";
  auto task = request("app://localhost/media/tone.webm", several);
  ASSERT_TRUE(task && task->response());
  const std::string webm = twk::mimeTypeForExtension("webm").value();
  const std::string boundary = "tanwick-byte-ranges-7d1f3a9c";
  // Each part has its own type and range, and the closing boundary ends in two more hyphens.
  // Content-Length counts this whole text, part headers and boundaries included, and not just the
  // four bytes of the file.
  const std::string body =
      "--" + boundary + "\r\nContent-Type: " + webm + "\r\nContent-Range: bytes 0-1/8\r\n\r\nab\r\n" + "--" + boundary +
      "\r\nContent-Type: " + webm + "\r\nContent-Range: bytes 6-7/8\r\n\r\ngh\r\n" + "--" + boundary + "--\r\n";
  EXPECT_EQ(task->response()->statusCode, 206);
  EXPECT_EQ(task->response()->headerFields, (Headers{{"Content-Type", "multipart/byteranges; boundary=" + boundary},
                                                     {"Content-Length", std::to_string(body.size())},
                                                     {"Accept-Ranges", "bytes"}}));
  EXPECT_EQ(task->data(), body);
}

// Files larger than any piece a web view reads at once, ranges up to their last byte:
// the file's own bytes from the right place, as many as announced.
TEST_F(URLSchemeHandlerTest, LargeFilesAndRangesAtTheirEndComeWhole) {
  std::string large(3 * 1024 * 1024 + 123, '\0');
  // The pattern makes a misplaced read visible: the value at offset 4096 is 28673 % 253 = 84, not
  // 0 as at offset 0, so a piece taken from the neighbouring 4096-byte block does not match.
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>((i * 7 + i / 4096) % 253);
  write("www/big.bin", large);
  write("www/media/big.mp4", large);
  const std::uint64_t size = large.size();
  // The size is 3145851, so the last five bytes give "bytes 3145846-3145850/"; the end of a range
  // is inclusive, hence the size minus one.
  const std::string tail = "bytes " + std::to_string(size - 5) + "-" + std::to_string(size - 1) + "/";

  struct Case {
    std::string url;
    std::optional<std::string> range;
    int status;
    std::string body;
    std::optional<std::string> contentRange;
  };
  // Three spellings ask for the same last five bytes: by suffix, by open end and with an end 100
  // past the size, which is cut back to the last byte. The ".bin" row takes the path for files
  // that are not media.
  const Case cases[] = {
      {"app://localhost/big.bin", std::nullopt, 200, large, std::nullopt},
      {"app://localhost/media/big.mp4", std::nullopt, 200, large, std::nullopt},
      {"app://localhost/media/big.mp4", "bytes=-5", 206, large.substr(size - 5), tail + std::to_string(size)},
      {"app://localhost/media/big.mp4", "bytes=" + std::to_string(size - 5) + "-", 206, large.substr(size - 5),
       tail + std::to_string(size)},
      {"app://localhost/media/big.mp4", "bytes=" + std::to_string(size - 5) + "-" + std::to_string(size + 100), 206,
       large.substr(size - 5), tail + std::to_string(size)},
      {"app://localhost/media/big.mp4", "bytes=1000000-", 206, large.substr(1000000),
       "bytes 1000000-" + std::to_string(size - 1) + "/" + std::to_string(size)},
  };
  for (const auto& c : cases) {
    twk::URLRequest extra;
    if (c.range) extra.allHTTPHeaderFields["Range"] = *c.range;
    auto task = request(c.url, extra);
    const auto label = c.url + " " + c.range.value_or("(whole)");
    ASSERT_TRUE(task && task->response()) << label;
    EXPECT_EQ(task->response()->statusCode, c.status) << label;
    EXPECT_EQ(task->response()->expectedContentLength, static_cast<std::int64_t>(c.body.size())) << label;
    // Compared inside EXPECT_TRUE so that a failure prints the two sizes and not megabytes of
    // binary data.
    EXPECT_TRUE(task->data() == c.body) << label << ": " << task->data().size() << " bytes, not " << c.body.size();
    const auto& fields = task->response()->headerFields;
    const auto contentRange =
        std::find_if(fields.begin(), fields.end(), [](const auto& f) { return f.first == "Content-Range"; });
    // An absent field becomes an empty optional, so the rows for whole files also check that no
    // Content-Range is sent.
    EXPECT_EQ(contentRange != fields.end() ? std::optional(contentRange->second) : std::nullopt, c.contentRange)
        << label;
  }

  // Several ranges, the last one up to the end: each part is the file's bytes there.
  twk::URLRequest several;
  several.allHTTPHeaderFields["Range"] = "bytes=0-2,-4";
  auto task = request("app://localhost/media/big.mp4", several);
  ASSERT_TRUE(task && task->response());
  const std::string boundary = "tanwick-byte-ranges-7d1f3a9c";
  const std::string type = twk::mimeTypeForExtension("mp4").value();
  const std::string body = "--" + boundary + "\r\nContent-Type: " + type + "\r\nContent-Range: bytes 0-2/" +
                           std::to_string(size) + "\r\n\r\n" + large.substr(0, 3) + "\r\n--" + boundary +
                           "\r\nContent-Type: " + type + "\r\nContent-Range: bytes " + std::to_string(size - 4) + "-" +
                           std::to_string(size - 1) + "/" + std::to_string(size) + "\r\n\r\n" + large.substr(size - 4) +
                           "\r\n--" + boundary + "--\r\n";
  EXPECT_EQ(task->data(), body);
  EXPECT_EQ(task->response()->expectedContentLength, static_cast<std::int64_t>(body.size()));
}

TEST_F(URLSchemeHandlerTest, WithoutItsHostEveryRequestIsNotFound) {
  // The handler holds the host weakly and stays registered with the view, so the request still
  // reaches it and has to be answered instead of left open.
  host.reset();
  auto task = request("app://localhost/index.html");
  ASSERT_TRUE(task && task->response());
  EXPECT_EQ(task->response()->statusCode, 404);
}

TEST(URLSchemeHandler, MimeTypesAndMediaExtensions) {
  EXPECT_EQ(TWKURLSchemeHandler::getMimeType(""), "text/html");
  EXPECT_EQ(TWKURLSchemeHandler::getMimeType("zzqunknown"), "application/octet-stream");
  EXPECT_EQ(TWKURLSchemeHandler::getMimeType("css"), "text/css");
  EXPECT_EQ(TWKURLSchemeHandler::getMimeType("mp3"), "audio/mpeg");
  for (const char* media :
       {"m4v", "mov", "mp4", "aac", "ac3", "aiff", "au", "flac", "m4a", "mp3", "wav", "MP3", "Wav"}) {
    EXPECT_TRUE(TWKURLSchemeHandler::isMediaExtension(media)) << media;
  }
  // "mp33" shows that the whole extension is compared and not its beginning.
  for (const char* other : {"", "html", "ogg", "webm", "mp33"}) {
    EXPECT_FALSE(TWKURLSchemeHandler::isMediaExtension(other)) << other;
  }
}

}  // namespace

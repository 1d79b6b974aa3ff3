#include "plugins/file/filesystem_url_scheme_handler.hpp"

#include "platform/headless/headless_web_view.hpp"
#include "plugins/file/file_plugin_test_fixture.hpp"

#include <map>
#include <random>

using twk::testing::writeFile;

namespace {

// Stands for the application scheme on the same web view: its pages are the application's.
class ApplicationPages : public twk::URLSchemeHandler {
 public:
  // Answers nothing: being registered for a scheme is enough for `applicationOriginOf` to accept
  // that scheme's origins.
  void startURLSchemeTask(twk::WebView&, const std::shared_ptr<twk::URLSchemeTask>&) override {}
  void stopURLSchemeTask(twk::WebView&, const std::shared_ptr<twk::URLSchemeTask>&) override {}
};

class FilesystemURLSchemeHandlerTest : public FilePluginTest {
 protected:
  void SetUp() override {
    FilePluginTest::SetUp();
    // Must be owned by a shared pointer: each load keeps a weak pointer to the handler and uses it
    // to remove itself at its end.
    handler = std::make_shared<TWKFilesystemURLSchemeHandler>();
    twk::WebViewConfiguration configuration;
    configuration.setURLSchemeHandler(handler, "twkfile");
    configuration.setURLSchemeHandler(std::make_shared<ApplicationPages>(), "app");
    webView = std::make_shared<twk::HeadlessWebView>(twk::Rect{}, configuration);
    start();
  }

  std::shared_ptr<twk::HeadlessURLSchemeTask> request(const std::string& text,
                                                      std::map<std::string, std::string> headers = {}) {
    return webView->requestURLScheme(twk::URLRequest{*twk::Url::parse(text), 60, std::move(headers)});
  }

  // Lets the worker read and the main thread deliver until the task has ended.
  bool finish(const std::shared_ptr<twk::HeadlessURLSchemeTask>& task) {
    // An error ends the wait as well as a normal finish, so a failed load does not hold the test
    // up; the caller tells the two apart.
    return loop->runUntil([&] { return task->finished() || task->error().has_value(); }, 10);
  }

  std::shared_ptr<TWKFilesystemURLSchemeHandler> handler;
  std::shared_ptr<twk::HeadlessWebView> webView;
};

// Compares names exactly and returns the first match. The marker keeps a missing field distinct
// from one with an empty value.
std::string headerOf(const twk::URLResponse& response, const std::string& name) {
  for (const auto& [field, value] : response.headerFields)
    if (field == name) return value;
  return "<absent>";
}

}  // namespace

TEST_F(FilesystemURLSchemeHandlerTest, AFileIsAnsweredOnTheMainThreadAfterTheWorkerReadIt) {
  std::string content(3 * 1024 * 1024 + 17, '\0');
  std::mt19937 random(11);
  for (auto& c : content) c = static_cast<char>(random());
  writeFile(documents("big.png"), content);

  auto task = request(url("persistent", "/big.png"));
  ASSERT_NE(task, nullptr);
  // The start returns before anything is read or answered.
  EXPECT_FALSE(task->response().has_value());
  // The handler enters the load in its map before starting it, so it counts at once, however fast
  // the worker is.
  EXPECT_EQ(handler->loadsInProgress(), 1u);

  ASSERT_TRUE(finish(task));
  ASSERT_TRUE(task->response().has_value());
  const auto& response = *task->response();
  EXPECT_EQ(response.statusCode, 200);
  EXPECT_EQ(response.mimeType, "image/png");
  EXPECT_EQ(response.url.absoluteString(), url("persistent", "/big.png"));
  EXPECT_EQ(response.expectedContentLength, std::optional<std::int64_t>(content.size()));
  EXPECT_EQ(headerOf(response, "Content-Type"), "image/png");
  EXPECT_EQ(headerOf(response, "Cache-Control"), "no-cache");
  // Prints only the size on a mismatch, not the 3145745 bytes themselves.
  EXPECT_TRUE(task->data() == content) << "body of " << task->data().size() << " bytes differs";
  EXPECT_FALSE(task->error().has_value());
  EXPECT_EQ(task->misuses(), 0);
  // The load removes itself in the same posted step that finishes the task, so no further turn of
  // the loop is needed.
  EXPECT_EQ(handler->loadsInProgress(), 0u);
}

TEST_F(FilesystemURLSchemeHandlerTest, MissingFilesAndUnknownFilesystemsAre404WithoutBody) {
  for (const std::string& text : {url("persistent", "/missing.txt"), url("nosuch", "/a.txt")}) {
    SCOPED_TRACE(text);
    auto task = request(text);
    ASSERT_TRUE(finish(task));
    ASSERT_TRUE(task->response().has_value());
    EXPECT_EQ(task->response()->statusCode, 404);
    EXPECT_EQ(headerOf(*task->response(), "Cache-Control"), "no-cache");
    // The handler falls back to "application/octet-stream" for the response's type alone; it adds
    // no such header field.
    EXPECT_EQ(headerOf(*task->response(), "Content-Type"), "<absent>");
    EXPECT_TRUE(task->data().empty());
    EXPECT_TRUE(task->finished());
    EXPECT_EQ(task->misuses(), 0);
  }
  EXPECT_EQ(handler->loadsInProgress(), 0u);
}

TEST_F(FilesystemURLSchemeHandlerTest, TheFileTheWorkerCheckedIsTheOneReadWhateverItsPathNamesByThen) {
  writeFile(documents("photo.png"), "the checked file");
  auto task = request(url("persistent", "/photo.png"));
  // The worker has handed the file over; the main thread has not yet given it to the task.
  twk::BackgroundQueue::shared().waitUntilIdle();
  EXPECT_FALSE(task->response().has_value());
  writeFile(documents("other.png"), "another file, put in its place");
  std::filesystem::rename(documents("other.png"), documents("photo.png"));

  ASSERT_TRUE(finish(task));
  EXPECT_EQ(task->data(), "the checked file");
  EXPECT_TRUE(task->finished());
}

TEST_F(FilesystemURLSchemeHandlerTest, AStoppedRequestHearsNothingMore) {
  writeFile(documents("a.txt"), std::string(2 * 1024 * 1024, 'a'));
  auto stopped = request(url("persistent", "/a.txt"));
  // The same file is requested twice on purpose: loads are keyed by task, not by URL, so stopping
  // one must leave the other running.
  auto kept = request(url("persistent", "/a.txt"));
  // The loop has not run since the start, so whatever the worker has already posted is still
  // queued. The stopped flag has to discard it on delivery.
  webView->stopURLSchemeTask(stopped);
  EXPECT_EQ(handler->loadsInProgress(), 1u);

  ASSERT_TRUE(finish(kept));
  // The order matters: first the worker finishes and posts all it will, then the loop drains those
  // posts. Checking earlier could pass merely because a late call had not arrived yet.
  twk::BackgroundQueue::shared().waitUntilIdle();
  loop->runUntilIdle();
  EXPECT_FALSE(stopped->response().has_value());
  EXPECT_TRUE(stopped->data().empty());
  EXPECT_FALSE(stopped->finished());
  EXPECT_FALSE(stopped->error().has_value());
  EXPECT_EQ(kept->data().size(), 2u * 1024 * 1024);
  EXPECT_EQ(handler->loadsInProgress(), 0u);
}

TEST_F(FilesystemURLSchemeHandlerTest, OnlyTheApplicationsOwnPagesMayReadAnswersAcrossOrigins) {
  writeFile(documents("a.txt"), "abc");
  struct Case {
    std::map<std::string, std::string> headers;
    std::string allowedOrigin;
  };
  // The lower-case "origin" shows that the header is found whatever its case, and "bundle.local"
  // that the host does not matter. The rest get no permission: no handler serves "https", "null"
  // names no scheme, "twkfile" is served by the file handler itself, and the last request has no
  // origin.
  const Case cases[] = {
      {{{"Origin", "app://localhost"}}, "app://localhost"}, {{{"origin", "app://bundle.local"}}, "app://bundle.local"},
      {{{"Origin", "https://example.com"}}, "<absent>"},    {{{"Origin", "null"}}, "<absent>"},
      {{{"Origin", "twkfile://localhost"}}, "<absent>"},    {{}, "<absent>"},
  };
  for (const auto& [headers, allowedOrigin] : cases) {
    // The 404 must carry the permission too, so that an application page can read the status of a
    // missing file.
    for (const char* path : {"/a.txt", "/missing.txt"}) {
      SCOPED_TRACE((headers.empty() ? std::string("no origin") : headers.begin()->second) + " " + path);
      auto task = request(url("persistent", path), headers);
      ASSERT_TRUE(finish(task));
      ASSERT_TRUE(task->response().has_value());
      EXPECT_EQ(headerOf(*task->response(), "Access-Control-Allow-Origin"), allowedOrigin);
      // The answer depends on who asked exactly when an origin is named, so the two fields appear
      // together or not at all.
      EXPECT_EQ(headerOf(*task->response(), "Vary"), allowedOrigin == "<absent>" ? "<absent>" : "Origin");
    }
  }
}

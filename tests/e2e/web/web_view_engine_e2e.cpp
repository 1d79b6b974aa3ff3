// The engine, scheme handler and page dialogs on a real WebKitGTK view: a page that
// uses the real page half of the bridge (js/tanwick.js), a plug-in that answers it,
// fetch() against the application scheme, a remote sub-frame that tries to send
// commands, and dialogs answered from a scripted-answers file.
#include "e2e_support.hpp"
#include "host/view_controller.hpp"
#include "platform/foundation/log.hpp"
#include "platform/gtk/gtk_web_ui_presenter.hpp"
#include "webview/navigation_hook.hpp"
#include "webview/web_view_engine.hpp"

#include <gtest/gtest.h>
#include <libsoup/soup.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

using twk::e2e::showInWindow;
using twk::e2e::waitFor;

// Keeps the arguments of each command it runs before answering, so a test can compare what the
// page was told with what reached the native side. A command refused before dispatch leaves
// nothing in received, which is what the sub-frame test relies on.
class Echo : public TWKPlugin {
 public:
  Echo() : TWKPlugin("Echo") {}
  const TWKActionTable& actions() const override {
    // Built on the first call and then kept for the life of the process, because the method hands
    // out a reference that has to outlive it.
    static const auto table = TWKActionTable::of<Echo>({{"echo", &Echo::echo}});
    return table;
  }
  // The answer goes out under the command's own callback id, which ties it to the page's exec
  // call. The arguments come back unchanged, so ['hello', 42] reaches the success callback as the
  // same array.
  void echo(const TWKInvokedUrlCommand& command) {
    received.push_back(command.arguments());
    commandDelegate()->sendPluginResult(
        TWKPluginResult::resultWithStatusMessageAsArray(TWKCommandStatusOK, command.arguments()), command.callbackId());
  }
  std::vector<Json> received;
};

// Lets every navigation through, as a navigation filter allowing everything would.
class AllowAll : public TWKPlugin, public TWKNavigationHook {
 public:
  AllowAll() : TWKPlugin("AllowAll") {}
  bool shouldOverrideLoadWithRequest(const twk::URLRequest&, TWKNavigationType) override { return true; }
};

// What pages report on the test's own channel "e2e": [tag, ...values].
struct Reports : twk::ScriptMessageHandler {
  std::vector<Json> bodies;
  void didReceiveScriptMessage(twk::UserContentController&, const twk::ScriptMessage& message) override {
    bodies.push_back(message.body());
  }
  // Gives the first report with this tag, or null while there is none, so it doubles as a wait
  // condition. The array and emptiness checks must come before body[0]. The pointer leads into
  // bodies, and a later report may move the vector's storage, so use it at once and don't keep it.
  const Json* find(const std::string& tag) const {
    for (const auto& body : bodies) {
      if (body.is_array() && !body.empty() && body[0] == tag) return &body;
    }
    return nullptr;
  }
};

// A remote site on 127.0.0.1 serving one page.
class RemoteSite {
 public:
  explicit RemoteSite(std::string page) : page_(std::move(page)) {
    server_ = soup_server_new(nullptr, nullptr);
    // A handler on "/" also answers the paths below it, so remote.html gets the page too. The
    // server keeps a raw pointer to this object, which therefore must stay at its address for as
    // long as the server runs.
    soup_server_add_handler(
        server_, "/",
        [](SoupServer*, SoupServerMessage* message, const char*, GHashTable*, gpointer site) {
          const auto& page = static_cast<RemoteSite*>(site)->page_;
          soup_server_message_set_status(message, 200, nullptr);
          soup_server_message_set_response(message, "text/html", SOUP_MEMORY_COPY, page.data(), page.size());
        },
        this, nullptr);
    GError* error = nullptr;
    // Port 0 lets the system pick a free port, so parallel runs don't collide. The port is known
    // only after listening, which is why the address is read back from the server.
    soup_server_listen_local(server_, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &error);
    GSList* uris = soup_server_get_uris(server_);
    char* text = g_uri_to_string(static_cast<GUri*>(uris->data));
    url_ = text;
    g_free(text);
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  }
  ~RemoteSite() { g_object_unref(server_); }
  // Ends in "/": tests append a file name to it directly, and cut the last character to get the
  // page's origin.
  const std::string& url() const { return url_; }

 private:
  std::string page_;
  SoupServer* server_;
  std::string url_;
};

class WebViewEngineE2E : public testing::Test {
 protected:
  // Runs once for the whole suite, and the order matters: the file is written and the variable set
  // before install(), and the file is gone right after it.
  static void SetUpTestSuite() {
    // Dialogs are answered from a file named by the environment, as the program reads it.
    const fs::path answers = fs::temp_directory_path() / ("twk-dialog-answers-" + std::to_string(getpid()));
    // One line for each dialog of the dialogs test, in the order the page opens them: alert,
    // confirm, prompt. The temporary stream closes at the end of the statement, so the text is on
    // disk before install() runs.
    std::ofstream(answers) << "{\"button\": \"OK\"}\n{\"button\": \"Cancel\"}\n{\"button\": 0, \"text\": \"typed\"}\n";
    setenv("TANWICK_DIALOG_ANSWERS", answers.c_str(), 1);
    twk::GtkWebUIPresenter::install();
    fs::remove(answers);
  }

  void SetUp() override {
    fs::create_directories(bundle / "www" / "media");
    // copy_file throws if the target exists, and every test in the process uses the same bundle
    // path, so this depends on TearDown having removed the previous test's folder.
    fs::copy_file(fs::path(TANWICK_SOURCE_DIR) / "js" / "tanwick.js", bundle / "www" / "tanwick.js");
    write("www/data.json", R"({"ok": true})");
    write("www/error.html", "<title>error</title>");
    std::string media(1000, '\0');
    // The byte at offset i is i % 251, so a slice shows where it came from: bytes 10-19 must read
    // 10 to 19.
    for (size_t i = 0; i < media.size(); ++i) media[i] = static_cast<char>(i % 251);
    write("www/media/clip.mp3", media);
    host->setBundleDirectory(bundle.string());
    host->setWwwFolderName("www");
    host->setStartPage("index.html");
    host->registerPluginWithPluginName(echo, "Echo");
    host->registerPluginWithPluginName(std::make_shared<AllowAll>(), "AllowAll");
  }
  void TearDown() override { fs::remove_all(bundle); }

  // The folder must already exist, since a stream creates files but not directories; SetUp makes
  // www and www/media. The file is closed when the statement ends, so the engine can read it
  // straight away.
  void write(const std::string& relative, const std::string& contents) {
    std::ofstream(bundle / relative, std::ios::binary) << contents;
  }

  // The engine as the host makes it, showing the start page.
  void startEngine(Json settings) {
    host->setSettings(std::move(settings));
    engine = std::make_shared<TWKWebViewEngine>();
    host->setWebViewEngine(engine);
    host->registerPluginWithClassName(engine, "TWKWebViewEngine");
    // Added before the load, since pages report from inline scripts and an earlier message would
    // find no "e2e" channel.
    engine->webView()->configuration().userContentController->addScriptMessageHandler(reports, "e2e");
    window = showInWindow(engine->webView());
    engine->loadRequest(twk::URLRequest{twk::Url::fileURLWithPath((bundle / "www" / "index.html").string())});
  }

  // The process id keeps runs at the same time out of each other's folders.
  fs::path bundle = fs::temp_directory_path() / ("twk-engine-e2e-" + std::to_string(getpid()));
  std::shared_ptr<TWKViewController> host = TWKViewController::create();
  std::shared_ptr<Echo> echo = std::make_shared<Echo>();
  std::shared_ptr<Reports> reports = std::make_shared<Reports>();
  std::shared_ptr<TWKWebViewEngine> engine;
  // Declared last so that it is released first, before the engine and host references above it.
  std::shared_ptr<GtkWindow> window;
};

// Array.from turns the arguments into a real array, so report('ready', x) arrives as ["ready", x],
// the shape Reports::find looks for. Each page must include this text ahead of its first report.
constexpr const char* kReport =
    "function report() { window.webkit.messageHandlers.e2e.postMessage(Array.from(arguments)); }";

TEST_F(WebViewEngineE2E, ACommandGoesToThePluginAndItsAnswerComesBack) {
  write("www/index.html",
        std::string("<script src='tanwick.js'></script><script>") + kReport +
            "document.addEventListener('deviceready', function () {"
            "  report('ready', location.href, window.TWK_ASSETS_URL);"
            "  tanwick.exec(function (answer) { report('answer', answer); },"
            "               function (error) { report('error', error); }, 'Echo', 'echo', ['hello', 42]);"
            "});</script>");
  startEngine({{"scheme", "app"}});
  // Waiting for either outcome ends the test quickly when the command fails, instead of running
  // into the time limit.
  ASSERT_TRUE(waitFor([&] { return reports->find("answer") || reports->find("error"); }));
  // The page reports this before it calls exec, so it has arrived by the time there is an answer.
  EXPECT_EQ(*reports->find("ready"), Json::parse(R"(["ready", "app://localhost/index.html", "app://localhost"])"));
  EXPECT_EQ(*reports->find("answer"), Json::parse(R"(["answer", ["hello", 42]])"));
  EXPECT_EQ(echo->received, std::vector<Json>{Json::parse(R"(["hello", 42])")});
}

TEST_F(WebViewEngineE2E, TheSchemeServesFilesMissingFilesAndMediaRangesToFetch) {
  write("www/index.html",
        std::string("<p id='marker'>start page</p><script>") + kReport +
            "async function run() {"
            "  const data = await fetch('data.json');"
            "  const missing = await fetch('missing.css');"
            "  const route = await fetch('/settings/profile');"
            "  const part = await fetch('media/clip.mp3', {headers: {Range: 'bytes=10-19'}});"
            "  const whole = await fetch('media/clip.mp3');"
            "  report('fetched',"
            "    data.status, data.headers.get('Content-Type'), data.headers.get('Cache-Control'), await data.json(),"
            "    missing.status, (await missing.text()).length,"
            "    route.status, (await route.text()).includes('start page'),"
            "    part.status, part.headers.get('Content-Range'), Array.from(new Uint8Array(await part.arrayBuffer())),"
            "    whole.status, whole.headers.get('Accept-Ranges'), (await whole.arrayBuffer()).byteLength);"
            "}"
            "run().catch(function (e) { report('failed', String(e)); });</script>");
  startEngine({{"scheme", "app"}});
  ASSERT_TRUE(waitFor([&] { return reports->find("fetched") || reports->find("failed"); }));
  // The message after << is evaluated only when the assertion fails, and then the wait has ended
  // because of "failed", so that report exists.
  ASSERT_TRUE(reports->find("fetched")) << *reports->find("failed");
  // A missing file with an extension gives 404 and an empty body, while /settings/profile, which
  // has none, gives 200 and the start page, recognised by its marker text. The range request gives
  // 206 with ten bytes.
  EXPECT_EQ(*reports->find("fetched"),
            Json::parse(R"(["fetched", 200, "application/json", "no-cache", {"ok": true}, 404, 0, 200, true,
                            206, "bytes 10-19/1000", [10, 11, 12, 13, 14, 15, 16, 17, 18, 19], 200, "bytes", 1000])"));
}

// Must give the same number as the page's fnv(), so that megabytes are compared without sending
// them over the bridge. The unsigned char keeps bytes above 127 from being sign-extended, and
// uint32_t wraps as Math.imul with >>> 0 does.
std::uint32_t fnv1a(std::string_view bytes) {
  std::uint32_t hash = 0x811c9dc5;
  for (unsigned char byte : bytes) hash = (hash ^ byte) * 0x01000193;
  return hash;
}

// Files far larger than one read of the engine, read from the disk as the engine asks
// for them: every byte arrives, from the right place, up to the last one.
TEST_F(WebViewEngineE2E, TheSchemeServesLargeFilesAndTheirLastBytesToFetch) {
  // 3145851 bytes: the extra 123 leaves a short last piece when reading in power-of-two blocks.
  std::string large(3 * 1024 * 1024 + 123, '\0');
  // The i / 4096 term shifts the pattern from one 4096-byte block to the next, so that a misplaced
  // block changes the hash. Offset 4096 holds 84, where i * 7 alone would give 83.
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>((i * 7 + i / 4096) % 253);
  write("www/big.bin", large);
  write("www/media/big.mp4", large);
  write("www/index.html",
        std::string("<script>") + kReport +
            "function fnv(buffer) {"
            "  const bytes = new Uint8Array(buffer); let hash = 0x811c9dc5;"
            "  for (let i = 0; i < bytes.length; i++) hash = Math.imul(hash ^ bytes[i], 0x01000193) >>> 0;"
            "  return hash;"
            "}"
            "async function run() {"
            "  const whole = await fetch('big.bin');"
            "  const wholeBytes = await whole.arrayBuffer();"
            "  const media = await fetch('media/big.mp4');"
            "  const mediaBytes = await media.arrayBuffer();"
            "  const tail = await fetch('media/big.mp4', {headers: {Range: 'bytes=-5'}});"
            "  const several = await fetch('media/big.mp4', {headers: {Range: 'bytes=0-2,-4'}});"
            "  const severalBytes = await several.arrayBuffer();"
            "  report('fetched', whole.status, wholeBytes.byteLength, fnv(wholeBytes),"
            "    media.status, media.headers.get('Content-Length'), mediaBytes.byteLength, fnv(mediaBytes),"
            "    tail.status, tail.headers.get('Content-Range'), Array.from(new Uint8Array(await tail.arrayBuffer())),"
            "    several.status, severalBytes.byteLength, fnv(severalBytes));"
            "}"
            "run().catch(function (e) { report('failed', String(e)); });</script>");
  startEngine({{"scheme", "app"}});
  ASSERT_TRUE(waitFor([&] { return reports->find("fetched") || reports->find("failed"); }));
  ASSERT_TRUE(reports->find("fetched")) << *reports->find("failed");

  const std::size_t size = large.size();
  // Has to equal the boundary the scheme handler writes, because the multipart body is compared by
  // length and hash, byte for byte.
  const std::string boundary = "tanwick-byte-ranges-7d1f3a9c";
  const std::string type = "video/mp4";
  // The expected body for 'bytes=0-2,-4'. The suffix range -4 becomes 3145847-3145850/3145851, as
  // the last byte sits at size - 1.
  const std::string several = "--" + boundary + "\r\nContent-Type: " + type + "\r\nContent-Range: bytes 0-2/" +
                              std::to_string(size) + "\r\n\r\n" + large.substr(0, 3) + "\r\n--" + boundary +
                              "\r\nContent-Type: " + type + "\r\nContent-Range: bytes " + std::to_string(size - 4) +
                              "-" + std::to_string(size - 1) + "/" + std::to_string(size) + "\r\n\r\n" +
                              large.substr(size - 4) + "\r\n--" + boundary + "--\r\n";
  // Read as unsigned char to match the page's Uint8Array, whose values run from 0 to 255; plain
  // char could turn high bytes negative.
  Json tail = Json::array();
  for (unsigned char byte : large.substr(size - 5)) tail.push_back(byte);
  EXPECT_EQ(
      *reports->find("fetched"),
      Json::array({"fetched", 200, size, fnv1a(large), 200, std::to_string(size), size, fnv1a(large), 206,
                   "bytes " + std::to_string(size - 5) + "-" + std::to_string(size - 1) + "/" + std::to_string(size),
                   tail, 206, several.size(), fnv1a(several)}));
}

TEST_F(WebViewEngineE2E, ARemoteSubFrameReachesNoPlugin) {
  // Posts straight to the bridge's channel without tanwick.js. Its report comes after that post,
  // so "remote done" shows that the attempt was made.
  RemoteSite remote(std::string("<script>") + kReport +
                    "window.webkit.messageHandlers.tanwick.postMessage(['Echo1', 'Echo', 'echo', ['remote']]);"
                    "report('remote done', location.origin);</script>");
  // The application's own sub-frame may send commands (answers go to the main frame's
  // page, so this one asks for none).
  write("www/own.html", std::string("<script src='tanwick.js'></script><script>") + kReport +
                            "document.addEventListener('deviceready', function () {"
                            "  tanwick.exec(null, null, 'Echo', 'echo', ['own']);"
                            "  report('own sent');"
                            "});</script>");
  write("www/index.html", "<iframe src='own.html'></iframe><iframe src='" + remote.url() + "remote.html'></iframe>");
  // Created before the engine starts, so the refusal is captured whenever the frame loads.
  twk::LogCapture log;
  startEngine({{"scheme", "app"}});
  // The two frames may finish in either order, so both reports are awaited before looking at what
  // the plug-in received.
  ASSERT_TRUE(waitFor([&] { return reports->find("own sent") && reports->find("remote done"); }))
      << Json(reports->bodies) << "\n"
      << Json(log.lines());
  EXPECT_EQ(*reports->find("remote done"),
            Json::array({"remote done", remote.url().substr(0, remote.url().size() - 1)}));
  // Comparing the whole list also rules out a second run of the permitted command.
  EXPECT_EQ(echo->received, std::vector<Json>{Json::parse(R"(["own"])")}) << "the remote frame's command never ran";
  EXPECT_TRUE(
      log.contains("Refused a command from a frame that is not the application's: " + remote.url() + "remote.html"))
      << Json(log.lines());
}

TEST_F(WebViewEngineE2E, ThePagesDialogsAreAnsweredAndThePageGoesOn) {
  write("www/index.html", std::string("<script>") + kReport +
                              "setTimeout(function () {"
                              "  alert('a');"
                              "  var confirmed = confirm('c');"
                              "  var typed = prompt('p', 'def');"
                              "  report('dialogs', confirmed, typed);"
                              "}, 0);</script>");
  twk::LogCapture log;
  startEngine({{"scheme", "app"}});
  ASSERT_TRUE(waitFor([&] { return reports->find("dialogs") != nullptr; }));
  // Cancel makes confirm() return false, and the prompt returns the scripted "typed" instead of
  // its default 'def'.
  EXPECT_EQ(*reports->find("dialogs"), Json::parse(R"(["dialogs", false, "typed"])"));
  const auto lines = log.lines();
  // rfind with position 0 is a prefix test. Confirm and prompt are logged with the same "alert"
  // wording, hence three lines.
  const auto scripted = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
    return line.rfind("Scripted answer to the alert", 0) == 0;
  });
  EXPECT_EQ(scripted, 3);
}

TEST_F(WebViewEngineE2E, AFailedLoadShowsTheErrorPage) {
  write("www/index.html", "<title>start</title>");
  twk::LogCapture log;
  startEngine({{"errorurl", "error.html"}});
  // Makes sure the start page has loaded before the failing request, so the two loads don't
  // overlap.
  ASSERT_TRUE(waitFor([&] { return engine->webView()->title() == "start"; }));
  // The .invalid domain is reserved and never resolves, so the load fails with or without a
  // network.
  engine->loadRequest(twk::URLRequest{*twk::Url::parse("http://unreachable.invalid/page.html")});
  ASSERT_TRUE(waitFor([&] { return engine->webView()->title() == "error"; }))
      << Json(log.lines()) << engine->webView()->URL()->absoluteString();
  const auto url = engine->webView()->URL()->absoluteString();
  // Searched for as a part, because the bundle folder in front of it differs from run to run. The
  // error text travels percent-encoded in the query.
  EXPECT_NE(url.find("/www/error.html?error=Failed%20to%20load%20webpage%20with%20error:"), std::string::npos) << url;
  EXPECT_TRUE(log.contains(url));
}

}  // namespace

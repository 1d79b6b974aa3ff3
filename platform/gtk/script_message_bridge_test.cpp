#include "platform/gtk/script_message_bridge.hpp"

#include "platform/foundation/log.hpp"
#include "platform/web_extension/script_peer_request.hpp"
#include "platform/web_extension/script_peer_wire.hpp"

#include <gtest/gtest.h>

namespace bridge = twk::script_message_bridge;
namespace wire = twk::script_peer_wire;

namespace {

// Returns a floating variant: either an enclosing g_variant_new takes it over through its @
// format, or read() sinks it.
GVariant* frame(bool main, const char* url, const char* origin, std::vector<const char*> ancestors) {
  // The ^as format reads up to a null pointer, so the terminator is added here and an empty list
  // of ancestors still works.
  ancestors.push_back(nullptr);
  return g_variant_new("(bss^as)", main, url, origin, ancestors.data());
}

// The news of a peer's message, its parameters sunk and freed here.
std::optional<bridge::PeerNews> read(const char* name, GVariant* parameters) {
  // The parameters are gone when this returns, so the checks on the news also rely on it holding
  // copies of the texts.
  g_autoptr(GVariant) owned = g_variant_ref_sink(parameters);
  return bridge::readPeerMessage(name, owned);
}

std::optional<twk::ScriptMessage> message(GVariant* frameVariant, const std::string& body) {
  // The t format takes 64 bits from the variable arguments, so the zero must be a guint64 and not
  // a plain int.
  auto news =
      read(wire::kScriptMessage, g_variant_new("(ts@(bssas)s)", guint64{0}, "tanwick", frameVariant, body.c_str()));
  if (!news || news->kind != bridge::PeerNews::Kind::Message) return std::nullopt;
  return news->message;
}

// A request as the peer reads it: its number, each script as one line (kind, whether its
// result is wanted, text, parameters, arguments' text), the bytes with their places, and
// the places of the long texts that went ahead of it.
struct ReadRequest {
  guint64 number = 0;
  std::vector<std::string> scripts;
  std::string bytes;
  std::string textPlaces;
};

ReadRequest readRequest(GVariant* request) {
  ReadRequest read;
  EXPECT_TRUE(g_variant_is_of_type(request, G_VARIANT_TYPE(wire::kEvaluateType)));
  g_autoptr(GVariant) bytesValue = nullptr;
  g_autoptr(GVariant) scriptsValue = nullptr;
  g_autoptr(GVariant) textsValue = nullptr;
  g_variant_get(request, "(t@ay@a(uuay)@a(uu))", &read.number, &scriptsValue, &bytesValue, &textsValue);
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_variant_get_fixed_array(scriptsValue, &size, 1));
  const std::string_view scripts(data, size);
  std::size_t offset = 0;
  wire::RequestScript script;
  while (wire::readScript(scripts, offset, script)) {
    read.scripts.push_back(std::to_string(static_cast<int>(script.kind)) + (script.wantsResult ? " wanted " : " ") +
                           std::string(script.text) + " | " + std::string(script.parameters) + " | " +
                           std::string(script.arguments));
  }
  EXPECT_EQ(offset, size) << "every byte of the request is in a script";
  g_autofree char* bytes = g_variant_print(bytesValue, FALSE);
  read.bytes = bytes;
  g_autofree char* texts = g_variant_print(textsValue, FALSE);
  read.textPlaces = texts;
  return read;
}

}  // namespace

// The port is only in the origin and the path only in the URL, so mixing up the two texts would
// fail here.
TEST(ScriptPeerNews, AMessageCarriesTheNameTheFrameAsWebKitKnowsItAndTheBodyText) {
  auto posted = message(frame(false, "app://localhost/frame.html?x=1", "app://localhost:8080",
                              {"app://localhost", "https://a.example", "null"}),
                        R"(["cb1", "Svc", "act", [1, "line\nbreak"]])");
  ASSERT_TRUE(posted);
  EXPECT_EQ(posted->name, "tanwick");
  // In the raw literal \n is a backslash and a letter. The text must come through unchanged, while
  // body() is compared as parsed JSON.
  EXPECT_EQ(posted->bodyText, R"(["cb1", "Svc", "act", [1, "line\nbreak"]])");
  EXPECT_EQ(posted->body(), Json::parse(R"(["cb1", "Svc", "act", [1, "line\nbreak"]])"));
  EXPECT_FALSE(posted->frameInfo.mainFrame);
  ASSERT_TRUE(posted->frameInfo.url);
  EXPECT_EQ(posted->frameInfo.url->absoluteString(), "app://localhost/frame.html?x=1");
  EXPECT_EQ(posted->frameInfo.securityOrigin.protocol, "app");
  EXPECT_EQ(posted->frameInfo.securityOrigin.host, "localhost");
  EXPECT_EQ(posted->frameInfo.securityOrigin.port, 8080);
  ASSERT_EQ(posted->frameInfo.ancestorOrigins.size(), 3u);
  EXPECT_EQ(posted->frameInfo.ancestorOrigins[0].protocol, "app");
  EXPECT_EQ(posted->frameInfo.ancestorOrigins[1].host, "a.example");
  EXPECT_EQ(posted->frameInfo.ancestorOrigins[2].protocol, "") << "an opaque origin";
}

TEST(ScriptPeerNews, EachMessageHasItsOwnFrameWhateverFramePostedBefore) {
  // Frames that differ in one thing each, posting in turns and again.
  const struct {
    bool main;
    const char* url;
    const char* origin;
    std::vector<const char*> ancestors;
  } frames[] = {
      {true, "app://localhost/index.html", "app://localhost", {}},
      {false, "app://localhost/index.html", "app://localhost", {"app://localhost"}},
      {false, "app://localhost/index.html", "app://localhost", {"https://a.example"}},
      {false, "app://localhost/indey.html", "app://localhost", {"https://a.example"}},
      {false, "app://localhost/index.htm", "app://localhost", {"https://a.example"}},
      {false, "app://localhost/index.htm", "https://a.example", {"https://a.example"}},
  };
  for (const std::size_t place : {0, 1, 0, 0, 2, 3, 2, 4, 5, 4, 1, 5}) {
    const auto& sent = frames[place];
    auto posted = message(frame(sent.main, sent.url, sent.origin, sent.ancestors), "[" + std::to_string(place) + "]");
    ASSERT_TRUE(posted);
    EXPECT_EQ(posted->bodyText, "[" + std::to_string(place) + "]");
    const auto& info = posted->frameInfo;
    EXPECT_EQ(info.mainFrame, sent.main) << place;
    EXPECT_EQ(info.url->absoluteString(), sent.url) << place;
    EXPECT_EQ(info.securityOrigin.host, twk::securityOriginFromText(sent.origin).host) << place;
    ASSERT_EQ(info.ancestorOrigins.size(), sent.ancestors.size()) << place;
    if (!sent.ancestors.empty()) {
      EXPECT_EQ(info.ancestorOrigins[0].host, twk::securityOriginFromText(sent.ancestors[0]).host) << place;
    }
  }
}

TEST(ScriptPeerNews, AMainFrameWithoutAURLYetAndAnOpaqueOriginAndABodyLeftUndecoded) {
  // Whatever the body is, it is the receiver's to read, after it has checked the frame.
  twk::LogCapture log;
  // The body is cut off in the middle of an array, so any attempt to decode it while reading the
  // message would show in the captured log.
  auto posted = message(frame(true, "", "null", {}), "[1,");
  ASSERT_TRUE(posted);
  EXPECT_TRUE(posted->frameInfo.mainFrame);
  EXPECT_FALSE(posted->frameInfo.url);
  EXPECT_EQ(posted->frameInfo.securityOrigin.protocol, "");
  EXPECT_TRUE(posted->frameInfo.ancestorOrigins.empty());
  EXPECT_EQ(posted->bodyText, "[1,");
  EXPECT_TRUE(log.lines().empty()) << "nothing was decoded";
}

TEST(ScriptPeerNews, AMessageWithATextBesideEndsItsBodyWithTheTextInUtf8) {
  using namespace std::string_literals;
  struct Case {
    const char* name;
    wire::TextEncoding encoding;
    std::string bytes;
    std::optional<std::string> text;  // none: refused
  };
  const auto utf8 = wire::TextEncoding::Utf8;
  const auto latin1 = wire::TextEncoding::Latin1;
  const Case cases[] = {
      {"UTF-8", utf8, "\"q\"\0\xE2\x82\xAC\xF0\x9F\x98\x80"s, "\"q\"\0\xE2\x82\xAC\xF0\x9F\x98\x80"s},
      {"Latin-1, one byte a character", latin1, "caf\xE9\0\xFF"s, "caf\xC3\xA9\0\xC3\xBF"s},
      {"empty", utf8, "", ""},
      {"not UTF-8", utf8, "ok\xFF", std::nullopt},
      {"an encoding of no name", static_cast<wire::TextEncoding>(9), "ok", std::nullopt},
  };
  for (const auto& c : cases) {
    twk::LogCapture log;
    auto news = read(wire::kScriptMessageWithText,
                     g_variant_new("(ts@(bssas)sy@ay)", guint64{3}, "tanwick",
                                   frame(true, "app://localhost/", "app://localhost", {}), R"([{"n":1}])",
                                   static_cast<guchar>(c.encoding),
                                   g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, c.bytes.data(), c.bytes.size(), 1)));
    if (!c.text) {
      EXPECT_FALSE(news) << c.name;
      EXPECT_EQ(log.lines(), std::vector<std::string>{"Refused a script message on \"tanwick\" from "
                                                      "app://localhost/: its text is not UTF-8"})
          << c.name;
      continue;
    }
    ASSERT_TRUE(news) << c.name;
    EXPECT_EQ(news->finishedRequest, 3u) << c.name;
    EXPECT_EQ(news->message.bodyText, R"([{"n":1}])") << c.name;
    EXPECT_EQ(news->message.trailingText, c.text) << c.name;
    EXPECT_EQ(news->message.body(), Json::array({{{"n", 1}}, *c.text})) << c.name;
    EXPECT_TRUE(log.lines().empty()) << c.name;
  }
  // Only an array has a last element: a body of another kind reads as no body.
  twk::ScriptMessage other{"tanwick", R"({"n":1})", {}, {}, "x"};
  twk::LogCapture log;
  EXPECT_TRUE(other.body().is_null());
}

// The message is 100 * 1024 * 1024 characters long and the limit is 32 * 1024 * 1024. The log line
// has to name both, along with the handler and the frame's URL.
TEST(ScriptPeerNews, AMessageLeftInThePageForItsLengthIsLoggedAndNoNews) {
  twk::LogCapture log;
  EXPECT_FALSE(
      read(wire::kRefusedMessage,
           g_variant_new("(s@(bssas)t)", "tanwick", frame(false, "https://a.example/f.html", "https://a.example", {}),
                         static_cast<guint64>(104857600))));
  EXPECT_TRUE(
      log.contains("Refused a script message of 104857600 characters on \"tanwick\" from "
                   "https://a.example/f.html: the bridge carries at most 33554432"))
      << testing::PrintToString(log.lines());
}

TEST(ScriptPeerNews, AFrameThatStartedIsNewsOfItsFrameOnly) {
  auto news =
      read(wire::kFrameStarted, frame(false, "https://a.example/f.html", "https://a.example", {"app://localhost"}));
  ASSERT_TRUE(news);
  EXPECT_EQ(news->kind, bridge::PeerNews::Kind::FrameStarted);
  EXPECT_EQ(news->message.frameInfo.securityOrigin.host, "a.example");
  ASSERT_EQ(news->message.frameInfo.ancestorOrigins.size(), 1u);
  EXPECT_TRUE(news->message.bodyText.empty());
}

// In turn: an unknown name, two known names with a type that is not theirs, a message without its
// number and frame, and no parameters at all. The last goes straight to the reader, because read()
// would try to sink the null.
TEST(ScriptPeerNews, AnythingElseIsNoNews) {
  twk::LogCapture log;
  EXPECT_FALSE(read("other", frame(true, "app://localhost/", "app://localhost", {})));
  EXPECT_FALSE(read(wire::kScriptMessage, frame(true, "app://localhost/", "app://localhost", {})));
  EXPECT_FALSE(read(wire::kFrameStarted, g_variant_new_string("app://localhost/")));
  EXPECT_FALSE(read(wire::kScriptMessage, g_variant_new("(ss)", "tanwick", "[1]")));
  EXPECT_FALSE(bridge::readPeerMessage(wire::kScriptMessage, nullptr));
  EXPECT_TRUE(log.lines().empty());
}

// These bodies are valid UTF-8 and travel as ordinary strings; what is wrong with them appears
// only when body() decodes the text.
TEST(ScriptPeerNews, HostileBodiesAreReadByTheBridgeDecoder) {
  auto main = [](const std::string& body) {
    return message(frame(true, "app://localhost/", "app://localhost", {}), body);
  };
  // A lone surrogate in the body's text reads as U+FFFD.
  auto lone = main(R"(["cb", "S", "a", ["x\ud800"]])");
  ASSERT_TRUE(lone);
  EXPECT_EQ(lone->body(), Json::parse(R"(["cb", "S", "a", ["x\ufffd"]])"));

  // Refused, each with the decoder's log line.
  twk::LogCapture log;
  // The number is beyond the range of a double, and the next body nests 50,000 arrays.
  auto huge = main(R"(["cb", "S", "a", [1e999]])");
  auto deep = main(std::string(50'000, '[') + std::string(50'000, ']'));
  ASSERT_TRUE(huge && deep) << "the message carries the text; its receiver decodes it";
  EXPECT_TRUE(huge->body().is_null());
  EXPECT_TRUE(deep->body().is_null());
  // One line for each body() call above, in the order of the calls.
  ASSERT_EQ(log.lines().size(), 2u);
  EXPECT_NE(log.lines()[0].find("NSString JSONObject error: "), std::string::npos);
  EXPECT_NE(log.lines()[1].find("nested deeper than"), std::string::npos);
}

TEST(ScriptPeerEvaluation, TheRequestCarriesTheScriptsInOrderWithWhetherEachIsAnswered) {
  std::vector<bridge::Script> scripts;
  scripts.push_back({"a()", std::nullopt, true});
  scripts.push_back({"return n + b.byteLength;", Json{{"n", 2}, {"b", Json::binary({0, 255})}, {"s", "x\""}}, false});
  scripts.push_back({"return 1;", Json::object(), true});
  scripts.push_back({"b(2)", std::nullopt, false});
  const auto messages = bridge::evaluationRequest(7, std::move(scripts));
  EXPECT_TRUE(messages.textsAhead.empty());
  g_autoptr(GVariant) request = g_variant_ref_sink(messages.request);
  // The request's number, then the scripts; arguments in the order of their names, as one
  // JSON array, where bytes have null and travel beside it as bytes, with the places of
  // their script and of their argument.
  const auto read = readRequest(request);
  EXPECT_EQ(read.number, 7u);
  EXPECT_EQ(read.scripts,
            (std::vector<std::string>{"0 wanted a() |  | ", R"(1 return n + b.byteLength; | b,n,s | [null,2,"x\""])",
                                      "1 wanted return 1; |  | []", "0 b(2) |  | "}));
  EXPECT_EQ(read.bytes, "[(1, 0, [0x00, 0xff])]");
  EXPECT_EQ(read.textPlaces, "[]");
}

TEST(ScriptPeerEvaluation, AnArgumentWrittenBeforehandGoesAsItStandsInItsOwnOrder) {
  std::vector<bridge::Script> scripts;
  scripts.push_back({"return m;", Json{{"m", twk::writtenJson(R"({"z":1,"a":[true]})")}}, false});
  g_autoptr(GVariant) request = g_variant_ref_sink(bridge::evaluationRequest(3, std::move(scripts)).request);
  const auto read = readRequest(request);
  EXPECT_EQ(read.scripts, std::vector<std::string>{R"(1 return m; | m | [{"z":1,"a":[true]}])"});
  EXPECT_EQ(read.bytes, "[]");
}

TEST(ScriptPeerEvaluation, LongTextArgumentsGoAheadOfTheRequestAsTheirBytesWhenTheyAreUtf8) {
  const std::size_t kLong = std::size_t{64} * 1024;
  const std::string lines = std::string(kLong - 4, 'a') + "\"\n\xC3\xA9";  // a quote, a line break, é
  const std::string shorter = std::string(kLong - 1, 'b');
  // Not UTF-8: the JSON text writes it with a replacement character, which a string made
  // of its bytes could not hold.
  const std::string broken = std::string(kLong, 'c') + "\xFF";
  const std::string second = std::string(kLong, 'd');
  std::vector<bridge::Script> scripts;
  scripts.push_back({"return [l, n, s, x];", Json{{"l", lines}, {"n", 1}, {"s", shorter}, {"x", broken}}, false});
  scripts.push_back({"return t;", Json{{"t", second}}, false});
  auto messages = bridge::evaluationRequest(5, std::move(scripts));
  g_autoptr(GVariant) request = g_variant_ref_sink(messages.request);
  const auto read = readRequest(request);
  // The first script's long text is its first argument, the second's its only one.
  EXPECT_EQ(read.textPlaces, "[(0, 0), (1, 0)]");
  ASSERT_EQ(read.scripts.size(), 2u);
  const std::string first = read.scripts[0];
  const std::string prefix = "1 return [l, n, s, x]; | l,n,s,x | ";
  ASSERT_TRUE(first.starts_with(prefix)) << first.substr(0, 80);
  EXPECT_EQ(Json::parse(first.substr(prefix.size())),
            Json::parse("[null, 1, \"" + shorter + "\", \"" + std::string(kLong, 'c') + "\ufffd\"]"));
  EXPECT_EQ(read.scripts[1], "1 return t; | t | [null]");
  // Ahead of the request, in order, each the text's own bytes with nothing escaped.
  ASSERT_EQ(messages.textsAhead.size(), 2u);
  std::vector<std::string> texts;
  for (GVariant* ahead : messages.textsAhead) {
    g_autoptr(GVariant) text = g_variant_ref_sink(ahead);
    ASSERT_TRUE(g_variant_is_of_type(text, G_VARIANT_TYPE_BYTESTRING));
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_variant_get_fixed_array(text, &size, 1));
    texts.emplace_back(data, size);
  }
  EXPECT_TRUE(texts == (std::vector<std::string>{lines, second}));
}

// Place 1 is left out, as for a script that gave undefined. An outcome's index in the list is
// therefore not its place: index 1 holds place 2.
TEST(ScriptPeerEvaluation, OutcomesReadAsWebKitReportsAStatementItEvaluates) {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("a(uys)"));
  auto add = [&](guint32 place, wire::Outcome outcome, const char* text) {
    g_variant_builder_add(&builder, "(uys)", place, static_cast<guchar>(outcome), text);
  };
  add(0, wire::Outcome::Value, R"({"a":[1,null]})");
  add(2, wire::Outcome::Value, R"("batch")");
  add(3, wire::Outcome::Exception, "app://localhost/index.html:1:24: Error: boom");
  add(4, wire::Outcome::UnsupportedResult, "");
  add(5, wire::Outcome::NoDocument, "");
  // No outcome has the number 77 here, so it takes the reader's default case and ends as error 601
  // below.
  add(6, static_cast<wire::Outcome>(77), "");
  auto news = read(wire::kEvaluated, g_variant_new("(t@a(uys))", guint64{12}, g_variant_builder_end(&builder)));
  ASSERT_TRUE(news);
  EXPECT_EQ(news->kind, bridge::PeerNews::Kind::Evaluated);
  EXPECT_EQ(news->finishedRequest, 12u);
  const auto& outcomes = news->outcomes;
  ASSERT_EQ(outcomes.size(), 6u);
  std::vector<std::size_t> places;
  for (const auto& outcome : outcomes) places.push_back(outcome.first);
  EXPECT_EQ(places, (std::vector<std::size_t>{0, 2, 3, 4, 5, 6}));
  EXPECT_EQ(outcomes[0].second.first, Json::parse(R"({"a": [1, null]})"));
  EXPECT_FALSE(outcomes[0].second.second);
  EXPECT_EQ(outcomes[1].second.first, Json("batch"));
  ASSERT_TRUE(outcomes[2].second.second);
  EXPECT_EQ(outcomes[2].second.second->domain, "WebKitJavascriptError");
  // The number behind WEBKIT_JAVASCRIPT_ERROR_SCRIPT_FAILED; 601 below is
  // WEBKIT_JAVASCRIPT_ERROR_INVALID_RESULT. Written as literals, they also pin the values that
  // receivers of the error see.
  EXPECT_EQ(outcomes[2].second.second->code, 699);
  EXPECT_EQ(outcomes[2].second.second->localizedDescription, "app://localhost/index.html:1:24: Error: boom");
  ASSERT_TRUE(outcomes[3].second.second);
  EXPECT_EQ(outcomes[3].second.second->code, 601);
  EXPECT_EQ(outcomes[3].second.second->localizedDescription, "Unsupported result type");
  ASSERT_TRUE(outcomes[4].second.second);
  // An error leaves the value half empty, so a receiver cannot take it for a result.
  EXPECT_FALSE(outcomes[4].second.first);
  ASSERT_TRUE(outcomes[5].second.second) << "an outcome of a kind this view does not know is an error";
  EXPECT_EQ(outcomes[5].second.second->code, 601);

  EXPECT_FALSE(read(wire::kEvaluated, g_variant_new_string("x")));
}

// A page message brings the finished number along but no outcomes, so the view can settle requests
// that had nothing to tell without a separate message.
TEST(ScriptPeerEvaluation, AMessageOfThePageTellsHowFarTheViewsRequestsWereRun) {
  auto news = read(wire::kScriptMessage, g_variant_new("(ts@(bssas)s)", guint64{41}, "tanwick",
                                                       frame(true, "app://localhost/", "app://localhost", {}), "[]"));
  ASSERT_TRUE(news);
  EXPECT_EQ(news->kind, bridge::PeerNews::Kind::Message);
  EXPECT_EQ(news->finishedRequest, 41u);
  EXPECT_TRUE(news->outcomes.empty());
  // Nothing finished yet, and none of the peer's news of the view's requests in another shape.
  news = read(wire::kEvaluated, g_variant_new("(ta(uys))", guint64{0}, nullptr));
  // A null pointer for the array makes an empty one. Number 0 with no outcomes is still news, not
  // a refusal.
  ASSERT_TRUE(news);
  EXPECT_EQ(news->finishedRequest, 0u);
  EXPECT_TRUE(news->outcomes.empty());
}

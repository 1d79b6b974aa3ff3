#include "platform/gtk/script_message_bridge.hpp"

#include "platform/foundation/log.hpp"

#include <gtest/gtest.h>

namespace bridge = twk::script_message_bridge;

namespace {

// The message an envelope carries, or nothing.
std::optional<twk::ScriptMessage> messageFrom(std::string_view text) {
  auto envelope = bridge::readEnvelope(text);
  if (!envelope || envelope->kind != bridge::Envelope::Kind::Message) return std::nullopt;
  return envelope->message;
}

}  // namespace

TEST(ScriptMessageEnvelope, CarriesTheNameTheFrameAsThePrivateWorldSawItAndTheBodyText) {
  auto message = messageFrom(
      R"({"name": "tanwick", "frame": {"mainFrame": false, "url": "app://localhost/frame.html?x=1",)"
      R"( "origin": "app://localhost:8080", "ancestorOrigins": ["app://localhost", "https://a.example", "null"]}})"
      "\n"
      R"(["cb1", "Svc", "act", [1, "line\nbreak"]])");
  ASSERT_TRUE(message);
  EXPECT_EQ(message->name, "tanwick");
  EXPECT_EQ(message->bodyText, R"(["cb1", "Svc", "act", [1, "line\nbreak"]])");
  EXPECT_EQ(message->body(), Json::parse(R"(["cb1", "Svc", "act", [1, "line\nbreak"]])"));
  EXPECT_FALSE(message->frameInfo.mainFrame);
  ASSERT_TRUE(message->frameInfo.url);
  EXPECT_EQ(message->frameInfo.url->absoluteString(), "app://localhost/frame.html?x=1");
  EXPECT_EQ(message->frameInfo.securityOrigin.protocol, "app");
  EXPECT_EQ(message->frameInfo.securityOrigin.host, "localhost");
  EXPECT_EQ(message->frameInfo.securityOrigin.port, 8080);
  ASSERT_EQ(message->frameInfo.ancestorOrigins.size(), 3u);
  EXPECT_EQ(message->frameInfo.ancestorOrigins[0].protocol, "app");
  EXPECT_EQ(message->frameInfo.ancestorOrigins[1].host, "a.example");
  EXPECT_EQ(message->frameInfo.ancestorOrigins[2].protocol, "") << "an opaque origin";
}

TEST(ScriptMessageEnvelope, TheBodyIsLeftUndecodedForTheReceiver) {
  // Whatever follows the first line is the receiver's to read, after it has checked the
  // frame: a body that is not JSON still arrives, as text.
  twk::LogCapture log;
  auto message =
      messageFrom(R"({"name": "tanwick", "frame": {"mainFrame": false, "url": "about:srcdoc", "origin": "null"}})"
                  "\n[1,");
  ASSERT_TRUE(message);
  EXPECT_EQ(message->bodyText, "[1,");
  EXPECT_EQ(message->frameInfo.securityOrigin.protocol, "");
  EXPECT_TRUE(message->frameInfo.ancestorOrigins.empty());
  EXPECT_TRUE(log.lines().empty()) << "nothing was decoded";
}

TEST(ScriptMessageEnvelope, ABodyLeftBehindForItsLengthIsLoggedAndNoMessage) {
  twk::LogCapture log;
  EXPECT_FALSE(messageFrom(
      R"({"name": "tanwick", "frame": {"mainFrame": false, "url": "https://a.example/f.html", "origin": "https://a.example"},)"
      R"( "refusedLength": 104857600})"));
  EXPECT_TRUE(
      log.contains("Refused a script message of 104857600 characters on \"tanwick\" from "
                   "https://a.example/f.html: the bridge carries at most 33554432"))
      << testing::PrintToString(log.lines());
}

TEST(ScriptMessageEnvelope, AFrameThatStartedIsNewsOfItsFrameOnly) {
  auto envelope = bridge::readEnvelope(
      R"({"name": "tanwick", "frame": {"mainFrame": false, "url": "https://a.example/f.html", "origin": "https://a.example",)"
      R"( "ancestorOrigins": ["app://localhost"]}, "started": true})");
  ASSERT_TRUE(envelope);
  EXPECT_EQ(envelope->kind, bridge::Envelope::Kind::FrameStarted);
  EXPECT_EQ(envelope->message.frameInfo.securityOrigin.host, "a.example");
  ASSERT_EQ(envelope->message.frameInfo.ancestorOrigins.size(), 1u);
  EXPECT_TRUE(envelope->message.bodyText.empty());
}

TEST(ScriptMessageEnvelope, AnythingElseIsNoMessage) {
  twk::LogCapture log;
  for (const char* text : {"[1,2]\n1", "{\"frame\": {}}\n1", "{\"name\": \"t\"}\n1", "{\"name\": 3, \"frame\": {}}\n1",
                           // No body line.
                           "{\"name\": \"t\", \"frame\": {}}",
                           // The first line is the private world's JSON; anything else is not an envelope.
                           "{\"name\": \"t\",\n\"frame\": {}}\n1", "not json at all"}) {
    EXPECT_FALSE(messageFrom(text)) << text;
  }
}

TEST(ScriptMessageEnvelope, HostileBodiesAreReadByTheBridgeDecoder) {
  auto envelope = [](const std::string& body) {
    return R"({"name": "tanwick", "frame": {"mainFrame": true, "url": "app://localhost/", "origin": "app://localhost"}})"
           "\n" +
           body;
  };
  // A lone surrogate in the body's text reads as U+FFFD.
  auto lone = messageFrom(envelope(R"(["cb", "S", "a", ["x\ud800"]])"));
  ASSERT_TRUE(lone);
  EXPECT_EQ(lone->body(), Json::parse(R"(["cb", "S", "a", ["x\ufffd"]])"));

  // Refused, each with the decoder's log line.
  twk::LogCapture log;
  auto huge = messageFrom(envelope(R"(["cb", "S", "a", [1e999]])"));
  auto deep = messageFrom(envelope(std::string(50'000, '[') + std::string(50'000, ']')));
  ASSERT_TRUE(huge && deep) << "the envelope carries the text; its receiver decodes it";
  EXPECT_TRUE(huge->body().is_null());
  EXPECT_TRUE(deep->body().is_null());
  ASSERT_EQ(log.lines().size(), 2u);
  EXPECT_NE(log.lines()[0].find("NSString JSONObject error: "), std::string::npos);
  EXPECT_NE(log.lines()[1].find("nested deeper than"), std::string::npos);
}

TEST(ScriptMessageSender, IsTheViewWhosePageIsAtTheTopDocumentsOriginAndNeverTheReceiverByDefault) {
  auto frame = [](bool main, const std::string& url, const std::string& origin, std::vector<std::string> ancestors) {
    twk::FrameInfo info;
    info.mainFrame = main;
    info.url = twk::Url::parse(url);
    info.securityOrigin = twk::securityOriginFromText(origin);
    for (const auto& ancestor : ancestors) info.ancestorOrigins.push_back(twk::securityOriginFromText(ancestor));
    return info;
  };
  const std::vector<std::string> appAndForeignPopup{"app://localhost/index.html", "http://127.0.0.1:4000/popup.html"};
  const std::vector<std::string> appAndOwnPopup{"app://localhost/index.html#top", "app://localhost/popup.html"};
  struct Case {
    const char* what;
    twk::FrameInfo frame;
    std::vector<std::string> views;
    std::optional<std::size_t> sender;
  };
  const Case cases[] = {
      {"alone, the receiver sent it whatever its page",
       frame(true, "https://b.example/", "https://b.example", {}),
       {"app://localhost/index.html"},
       0},
      {"the application's page", frame(true, "app://localhost/index.html", "app://localhost", {}), appAndForeignPopup,
       0},
      {"a foreign popup", frame(true, "http://127.0.0.1:4000/popup.html", "http://127.0.0.1:4000", {}),
       appAndForeignPopup, 1},
      {"a foreign popup after a history change",
       frame(true, "http://127.0.0.1:4000/elsewhere", "http://127.0.0.1:4000", {}), appAndForeignPopup, 1},
      {"a frame inside the foreign popup",
       frame(false, "app://localhost/index.html", "app://localhost", {"http://127.0.0.1:4000"}), appAndForeignPopup, 1},
      {"an empty popup written by a foreign page", frame(true, "about:blank", "http://127.0.0.1:9", {}),
       appAndForeignPopup, std::nullopt},
      {"the application's own popup, by its URL", frame(true, "app://localhost/popup.html", "app://localhost", {}),
       appAndOwnPopup, 1},
      {"the application's page, its fragment aside",
       frame(true, "app://localhost/index.html#next", "app://localhost", {}), appAndOwnPopup, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(bridge::senderAmong(c.frame, c.views), c.sender) << c.what;
  }
}

#include "platform/gtk/script_message_bridge.hpp"

#include "platform/foundation/log.hpp"

#include <gtest/gtest.h>

namespace bridge = twk::script_message_bridge;

TEST(ScriptMessageEnvelope, CarriesNameBodyAndTheFrameAsThePrivateWorldSawIt) {
  auto message = bridge::messageFromEnvelope(R"({
    "name": "tanwick",
    "frame": {"mainFrame": false, "url": "app://localhost/frame.html?x=1", "origin": "app://localhost:8080"},
    "body": "[\"cb1\", \"Svc\", \"act\", [1]]"})");
  ASSERT_TRUE(message);
  EXPECT_EQ(message->name, "tanwick");
  EXPECT_EQ(message->body, Json::parse(R"(["cb1", "Svc", "act", [1]])"));
  EXPECT_FALSE(message->frameInfo.mainFrame);
  ASSERT_TRUE(message->frameInfo.url);
  EXPECT_EQ(message->frameInfo.url->absoluteString(), "app://localhost/frame.html?x=1");
  EXPECT_EQ(message->frameInfo.securityOrigin.protocol, "app");
  EXPECT_EQ(message->frameInfo.securityOrigin.host, "localhost");
  EXPECT_EQ(message->frameInfo.securityOrigin.port, 8080);
}

TEST(ScriptMessageEnvelope, OpaqueOriginsStayEmpty) {
  auto message = bridge::messageFromEnvelope(R"({
    "name": "tanwick", "frame": {"mainFrame": false, "url": "about:srcdoc", "origin": "null"}, "body": "null"})");
  ASSERT_TRUE(message);
  EXPECT_EQ(message->frameInfo.securityOrigin.protocol, "");
  EXPECT_EQ(message->frameInfo.securityOrigin.host, "");
  EXPECT_TRUE(message->body.is_null());
}

TEST(ScriptMessageEnvelope, AnythingElseIsNoMessage) {
  for (const char* text : {R"([1,2])", R"({"frame": {}, "body": "1"})", R"({"name": "t", "body": "1"})",
                           R"({"name": 3, "frame": {}, "body": "1"})", R"({"name": "t", "frame": {}})",
                           // The body is the page's JSON text: another kind of value, or text
                           // that is not JSON, is not a message.
                           R"({"name": "t", "frame": {}, "body": 1})", R"({"name": "t", "frame": {}, "body": "[1,"})",
                           "not json at all"}) {
    EXPECT_FALSE(bridge::messageFromEnvelope(text)) << text;
  }
}

TEST(ScriptMessageEnvelope, HostileBodiesAreReadByTheBridgeDecoder) {
  auto envelope = [](const std::string& body) {
    return Json{{"name", "tanwick"}, {"frame", Json::object()}, {"body", body}}.dump();
  };
  // A lone surrogate, in the body's text or in the envelope itself, reads as U+FFFD.
  auto lone = bridge::messageFromEnvelope(envelope(R"(["cb", "S", "a", ["x\ud800"]])"));
  ASSERT_TRUE(lone);
  EXPECT_EQ(lone->body, Json::parse(R"(["cb", "S", "a", ["x\ufffd"]])"));
  auto inEnvelope = bridge::messageFromEnvelope(R"({"name": "tanwick", "frame": {}, "body": "[\"\udc00\"]"})");
  ASSERT_TRUE(inEnvelope);
  EXPECT_EQ(inEnvelope->body, Json::parse(R"(["\ufffd"])"));

  // Refused, each with the decoder's log line.
  twk::LogCapture log;
  EXPECT_FALSE(bridge::messageFromEnvelope(envelope(R"(["cb", "S", "a", [1e999]])")));
  EXPECT_FALSE(bridge::messageFromEnvelope(envelope(std::string(50'000, '[') + std::string(50'000, ']'))));
  ASSERT_EQ(log.lines().size(), 2u);
  EXPECT_NE(log.lines()[0].find("NSString JSONObject error: "), std::string::npos);
  EXPECT_NE(log.lines()[1].find("nested deeper than"), std::string::npos);
}

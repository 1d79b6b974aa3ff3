// Texts too long for one message: their parts assemble into the argument their command names.
#include "host/byte_transfers.hpp"

#include "platform/foundation/log.hpp"

#include <gtest/gtest.h>

namespace {

// The reason a resolution failed, or none.
std::optional<std::string> failureOf(const twk::Result<void, std::string>& resolved) {
  return resolved ? std::nullopt : std::optional(resolved.error());
}

Json header(std::uint64_t transfer, std::uint64_t length) {
  return {{"TWKType", "TextPart"}, {"transfer", transfer}, {"length", length}};
}

Json part(std::uint64_t transfer, std::uint64_t length, Json text) {
  return Json::array({header(transfer, length), std::move(text)});
}

Json reference(std::uint64_t transfer, std::uint64_t length) {
  return {{"TWKType", "TextTransfer"}, {"transfer", transfer}, {"length", length}};
}

std::string malformed(const std::string& reason, const Json& header) {
  return "NSString JSONObject error: " + reason + ", Malformed Data: " + header.dump();
}

constexpr std::uint64_t kMaximum = TWKByteTransfers::kMaximumHeldBytes;
const std::string kNotWhole = "The text did not arrive whole.";
const std::string kMissing = "The text did not arrive.";

}  // namespace

TEST(TextTransfers, PartsAssembleIntoTheTextTheirCommandNamesOrTheCommandFails) {
  struct Case {
    const char* name;
    std::vector<Json> parts;
    Json arguments;
    Json resolved;
    std::optional<std::string> failure;
    std::vector<std::string> log;
  };
  const std::string smile = "\xF0\x9F\x98\x80";  // two UTF-16 units, four bytes
  Json negative = header(1, 0);
  negative["length"] = -1;
  const std::vector<Case> cases = {
      {"parts in order make one text; other arguments stay",
       {part(1, 5, "hel"), part(1, 5, "lo")},
       Json::array({"path", reference(1, 5), 0, false}),
       Json::array({"path", "hello", 0, false}),
       std::nullopt,
       {}},
      {"the length counts UTF-16 units, as the page does",
       {part(2, 4, "a" + smile), part(2, 4, "\xC3\xA9")},
       Json::array({reference(2, 4)}),
       Json::array({"a" + smile + "\xC3\xA9"}),
       std::nullopt,
       {}},
      {"two texts of one command, their parts interleaved",
       {part(7, 2, "a"), part(8, 1, "z"), part(7, 2, "b")},
       Json::array({reference(8, 1), reference(7, 2)}),
       Json::array({"z", "ab"}),
       std::nullopt,
       {}},
      {"a reference to nothing sent", {}, Json::array({reference(3, 5)}), {}, kMissing, {}},
      {"fewer units than announced", {part(1, 5, "hel")}, Json::array({reference(1, 5)}), {}, kNotWhole, {}},
      {"a reference that announces another length",
       {part(1, 2, "hi")},
       Json::array({reference(1, 3)}),
       {},
       kNotWhole,
       {}},
      {"a part beyond the length spoils its transfer",
       {part(1, 3, "hel"), part(1, 3, "lo")},
       Json::array({reference(1, 3)}),
       {},
       kNotWhole,
       {malformed("a text part beyond the length of its transfer", header(1, 3))}},
      {"a part whose data is not a text",
       {part(1, 1, 5)},
       Json::array({reference(1, 1)}),
       {},
       kNotWhole,
       {malformed("a text part whose data is not a text", header(1, 1))}},
      {"a negative length",
       {Json::array({negative, ""})},
       Json::array({reference(1, 0)}),
       {},
       kMissing,
       {malformed("a text part without its transfer number and length", negative)}},
      {"a text longer than the maximum",
       {part(1, kMaximum + 1, "x")},
       Json::array({reference(1, kMaximum + 1)}),
       {},
       "The text was refused: unfinished transfers may hold at most " + std::to_string(kMaximum) + " bytes.",
       {"Refused a text of " + std::to_string(kMaximum + 1) +
        " characters from the page: unfinished transfers may hold at most " + std::to_string(kMaximum) + " bytes"}},
  };
  for (const auto& c : cases) {
    twk::LogCapture log;
    TWKByteTransfers transfers;
    for (Json entry : c.parts) {
      ASSERT_TRUE(TWKByteTransfers::isTextPart(entry)) << c.name;
      EXPECT_FALSE(TWKByteTransfers::isPart(entry)) << c.name;
      transfers.appendTextPart(std::move(entry));
    }
    Json arguments = c.arguments;
    EXPECT_EQ(failureOf(transfers.resolveTexts(arguments)), c.failure) << c.name;
    if (!c.failure) {
      EXPECT_EQ(arguments, c.resolved) << c.name;
    }
    EXPECT_EQ(log.lines(), c.log) << c.name;
    EXPECT_EQ(transfers.heldBytes(), 0u) << c.name;
  }
}

TEST(TextTransfers, UnfinishedTextsCountTheirBytesAgainstTheMaximumWithTheBuffers) {
  twk::LogCapture log;
  TWKByteTransfers transfers;
  const std::uint64_t half = kMaximum / 2;
  transfers.appendTextPart(part(1, half + 1, "a"));
  EXPECT_EQ(transfers.heldBytes(), half + 1);
  // A byte buffer that would pass the maximum together with the text is refused.
  transfers.append(Json::array({{{"TWKType", "ArrayBufferPart"}, {"transfer", 1}, {"byteLength", half}},
                                Json::binary(std::vector<std::uint8_t>{1})}));
  EXPECT_EQ(transfers.heldBytes(), half + 1);
  // Two units that take four bytes: counted by the bytes.
  transfers.appendTextPart(part(2, 2, "\xC3\xA9\xC3\xA9"));
  EXPECT_EQ(transfers.heldBytes(), half + 1 + 4);
  transfers.clear();
  EXPECT_EQ(transfers.heldBytes(), 0u);
  Json arguments = Json::array({reference(1, half + 1)});
  EXPECT_EQ(failureOf(transfers.resolveTexts(arguments)), kMissing);
  EXPECT_EQ(log.lines().size(), 1u) << "the refused buffer";
}

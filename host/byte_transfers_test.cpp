#include "host/byte_transfers.hpp"

#include "platform/foundation/base64.hpp"
#include "platform/foundation/log.hpp"

#include <gtest/gtest.h>

namespace {

// The reason a resolution failed, or none.
std::optional<std::string> failureOf(const twk::Result<void, std::string>& resolved) {
  return resolved ? std::nullopt : std::optional(resolved.error());
}

// The unsigned parameters matter: the numbers are stored as unsigned JSON, the one number kind the
// transfers accept.
Json header(std::uint64_t transfer, std::uint64_t byteLength) {
  return {{"TWKType", "ArrayBufferPart"}, {"transfer", transfer}, {"byteLength", byteLength}};
}

// A part as the page sends it, its data as Base64 text.
Json part(std::uint64_t transfer, std::uint64_t byteLength, const std::string& bytes) {
  return Json::array({header(transfer, byteLength), twk::base64Encode(std::string_view(bytes))});
}

Json reference(std::uint64_t transfer, std::uint64_t byteLength) {
  return {{"TWKType", "ArrayBufferTransfer"}, {"transfer", transfer}, {"byteLength", byteLength}};
}

// Resolved arguments hold binary values, which do not compare equal to JSON texts with the same
// characters.
Json bytes(const std::string& text) { return Json::binary(std::vector<std::uint8_t>(text.begin(), text.end())); }

// A part arriving as the queue hands it over: decoded where its message was.
void arrive(TWKByteTransfers& transfers, Json part) {
  TWKByteTransfers::decodePart(part);
  transfers.append(std::move(part));
}

// The log line carries the header alone, so the expectation needs no part data.
std::string malformed(const std::string& reason, const Json& header) {
  return "NSString JSONObject error: " + reason + ", Malformed Data: " + header.dump();
}

constexpr std::uint64_t kMaximum = TWKByteTransfers::kMaximumHeldBytes;
const std::string kRefused =
    "The byte buffer was refused: unfinished transfers may hold at most " + std::to_string(kMaximum) + " bytes.";
const std::string kNotWhole = "The byte buffer did not arrive whole.";
const std::string kMissing = "The byte buffer did not arrive.";

}  // namespace

TEST(ByteTransfers, PartsAssembleIntoTheArgumentsTheirCommandNamesOrTheCommandFails) {
  struct Case {
    const char* name;
    std::vector<Json> parts;  // as the page sends them, decoded where messages are
    Json arguments;           // the command's
    Json resolved;            // the arguments the plug-in gets, when it runs
    std::optional<std::string> failure;
    std::vector<std::string> log;
  };
  // Base64's characters only, as the page writes a part's data, but no Base64 text.
  const Json notBase64 = Json::array({header(1, 5), "not=Base64"});
  Json negative = header(1, 0);
  negative["byteLength"] = -1;
  const std::vector<Case> cases = {
      {"parts in order make one buffer; other arguments stay",
       {part(1, 5, "hel"), part(1, 5, "lo")},
       Json::array({"path", reference(1, 5), 0, true}),
       Json::array({"path", bytes("hello"), 0, true}),
       std::nullopt,
       {}},
      {"two buffers of one command, their parts interleaved with another transfer's",
       {part(7, 2, "a"), part(8, 1, "z"), part(9, 3, "unused"), part(7, 2, "b")},
       Json::array({reference(8, 1), reference(7, 2)}),
       Json::array({bytes("z"), bytes("ab")}),
       std::nullopt,
       {malformed("a byte-buffer part beyond the length of its transfer", header(9, 3))}},
      {"a reference to nothing sent", {}, Json::array({reference(3, 5)}), {}, kMissing, {}},
      {"a reference without a number",
       {part(1, 1, "x")},
       Json::array({{{"TWKType", "ArrayBufferTransfer"}}}),
       {},
       kMissing,
       {}},
      {"fewer bytes than announced", {part(1, 5, "hel")}, Json::array({reference(1, 5)}), {}, kNotWhole, {}},
      {"a reference that announces another length",
       {part(1, 2, "hi")},
       Json::array({reference(1, 3)}),
       {},
       kNotWhole,
       {}},
      {"a part that is not Base64 spoils its transfer",
       {notBase64, part(1, 5, "hello")},
       Json::array({reference(1, 5)}),
       {},
       kNotWhole,
       {malformed("a byte-buffer part whose data is not Base64", header(1, 5))}},
      {"a part whose length disagrees with the first part's",
       {part(1, 5, "hel"), part(1, 6, "lo")},
       Json::array({reference(1, 5)}),
       {},
       kNotWhole,
       {malformed("a byte-buffer part beyond the length of its transfer", header(1, 6))}},
      {"a part without its transfer number",
       {Json::array({{{"TWKType", "ArrayBufferPart"}, {"byteLength", 1}}, "eA=="})},
       Json::array({reference(1, 1)}),
       {},
       kMissing,
       {malformed("a byte-buffer part without its transfer number and length",
                  {{"TWKType", "ArrayBufferPart"}, {"byteLength", 1}})}},
      {"a negative length",
       {Json::array({negative, ""})},
       Json::array({reference(1, 0)}),
       {},
       kMissing,
       {malformed("a byte-buffer part without its transfer number and length", negative)}},
      {"a buffer longer than the maximum",
       {part(1, kMaximum + 1, "x")},
       Json::array({reference(1, kMaximum + 1)}),
       {},
       kRefused,
       {"Refused a byte buffer of " + std::to_string(kMaximum + 1) +
        " bytes from the page: unfinished transfers "
        "may hold at most " +
        std::to_string(kMaximum) + " bytes"}},
  };
  // Parts come as messages of their own (their texts) or as entries of a batch.
  for (const bool asTexts : {true, false}) {
    for (const auto& c : cases) {
      const std::string name = std::string(c.name) + (asTexts ? ", as messages" : ", in a batch");
      twk::LogCapture log;
      TWKByteTransfers transfers;
      for (Json entry : c.parts) {
        ASSERT_TRUE(TWKByteTransfers::isPart(entry)) << name;
        if (asTexts) {
          ASSERT_TRUE(transfers.appendText(entry.dump())) << name;
        } else {
          arrive(transfers, std::move(entry));
        }
      }
      Json arguments = c.arguments;
      EXPECT_EQ(failureOf(transfers.resolve(arguments)), c.failure) << name;
      if (!c.failure) {
        EXPECT_EQ(arguments, c.resolved) << name;
      }
      EXPECT_EQ(log.lines(), c.log) << name;
    }
  }
}

TEST(ByteTransfers, AMessageNotInThePagesFormOfAPartIsLeftToTheQueue) {
  const std::string part = R"([{"TWKType":"ArrayBufferPart","transfer":1,"byteLength":1},"eA=="])";
  twk::LogCapture log;
  TWKByteTransfers transfers;
  for (const std::string& text : {
           std::string(R"(["cb","File","write",[{"TWKType":"ArrayBufferPart"}]])"),
           std::string(R"([ {"TWKType":"ArrayBufferPart","transfer":1,"byteLength":1},"eA=="])"),
           std::string(R"([{"TWKType":"ArrayBufferPart","transfer":1,"byteLength":1},"eA==", 5])"),
           std::string(R"([{"TWKType":"ArrayBufferPart","note":"},"","transfer":1,"byteLength":1},"eA=="])"),
           std::string(R"([{"TWKType":"ArrayBufferPart","transfer":1,"byteLength":1}])"),
           // Its type given twice: the decoder keeps the second, which is no part's.
           std::string(R"([{"TWKType":"ArrayBufferPart","TWKType":"Other","transfer":1,"byteLength":1},"eA=="])"),
           // No JSON at all, and a JSON string the page does not write: the queue reads them.
           std::string(R"([{"TWKType":"ArrayBufferPart","transfer":1,"byteLength":1},"eA=="x"])"),
           std::string(R"([{"TWKType":"ArrayBufferPart","transfer":1,"byteLength":1},"eA\u003d="])"),
           std::string(R"([{"TWKType":"ArrayBufferPart","transfer":1,"byteLength":1})") + '\0' + R"(x},"eA=="])",
           part.substr(0, part.size() - 1),
       }) {
    EXPECT_FALSE(transfers.appendText(text)) << text;
  }
  EXPECT_TRUE(log.lines().empty());
  Json arguments = Json::array({reference(1, 1)});
  EXPECT_EQ(failureOf(transfers.resolve(arguments)), kMissing) << "nothing was added";
  EXPECT_TRUE(transfers.appendText(part));
  EXPECT_EQ(failureOf(transfers.resolve(arguments)), std::nullopt);
  EXPECT_EQ(arguments, Json::array({bytes("x")}));
}

TEST(ByteTransfers, TheMaximumCountsEveryUnfinishedTransferUntilItsCommandOrTheEnd) {
  twk::LogCapture log;
  TWKByteTransfers transfers;
  const std::uint64_t half = kMaximum / 2;
  arrive(transfers, part(1, half + 1, "a"));
  arrive(transfers, part(2, half, "b"));  // over the maximum together with transfer 1
  EXPECT_EQ(transfers.heldBytes(), half + 1);
  EXPECT_EQ(log.lines().size(), 1u);

  Json second = Json::array({reference(2, half)});
  EXPECT_EQ(failureOf(transfers.resolve(second)), kRefused);
  // Transfer 1 fails whole, and so leaves room for another as long.
  Json first = Json::array({reference(1, half + 1)});
  EXPECT_EQ(failureOf(transfers.resolve(first)), kNotWhole);
  EXPECT_EQ(transfers.heldBytes(), 0u);
  arrive(transfers, part(3, half + 1, "c"));
  EXPECT_EQ(transfers.heldBytes(), half + 1);

  transfers.clear();
  EXPECT_EQ(transfers.heldBytes(), 0u);
  Json third = Json::array({reference(3, half + 1)});
  EXPECT_EQ(failureOf(transfers.resolve(third)), kMissing);
  EXPECT_EQ(log.lines().size(), 1u);
}

// The rejected entries include a tag nested one array too deep, another type, a bare object and an
// empty array. decodePart must leave them unchanged.
TEST(ByteTransfers, OnlyTaggedPartsArePartsAndOnlyTheirBase64IsDecoded) {
  EXPECT_TRUE(TWKByteTransfers::isPart(part(1, 1, "x")));
  for (const char* text :
       {R"(["cb","File","write",[]])", R"([null,"File","write",[]])", R"([[{"TWKType":"ArrayBufferPart"}]])",
        R"([{"TWKType":"ArrayBuffer","data":"eA=="}])", R"({"TWKType":"ArrayBufferPart"})", "[]"}) {
    Json entry = Json::parse(text);
    EXPECT_FALSE(TWKByteTransfers::isPart(entry)) << text;
    const Json before = entry;
    TWKByteTransfers::decodePart(entry);
    EXPECT_EQ(entry, before) << text;
  }
  Json entry = part(1, 2, "hi");
  TWKByteTransfers::decodePart(entry);
  EXPECT_EQ(entry[1], bytes("hi"));
}

#include "platform/web_extension/script_peer_request.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace wire = twk::script_peer_wire;

namespace {

struct Written {
  wire::Script kind;
  bool wantsResult;
  std::string text;
  std::string parameters;
  std::string arguments;
};

std::string requestOf(const std::vector<Written>& scripts) {
  std::string request;
  for (const auto& script : scripts) {
    const auto at = wire::beginScript(request, script.kind, script.wantsResult, script.text, script.parameters);
    request += script.arguments;
    wire::endScript(request, at);
  }
  return request;
}

std::vector<Written> readAll(std::string_view request, std::size_t& offset) {
  std::vector<Written> read;
  wire::RequestScript script;
  while (wire::readScript(request, offset, script)) {
    read.push_back({script.kind, script.wantsResult, std::string(script.text), std::string(script.parameters),
                    std::string(script.arguments)});
    // The arguments' text ends with a NUL, for the engine's JSON reader.
    EXPECT_EQ(script.arguments.data()[script.arguments.size()], '\0');
  }
  return read;
}

bool operator==(const Written& a, const Written& b) {
  return a.kind == b.kind && a.wantsResult == b.wantsResult && a.text == b.text && a.parameters == b.parameters &&
         a.arguments == b.arguments;
}

const std::vector<Written> kScripts = {
    {wire::Script::Statement, true, "a()", "", ""},
    {wire::Script::FunctionCall, false, "return n + m;", "m,n", R"([{"x":"\u0000é"},2])"},
    {wire::Script::Statement, false, std::string("x\0y", 3), "", ""},
    {wire::Script::FunctionCall, true, "", "", "[]"},
};

}  // namespace

TEST(ScriptPeerRequest, ScriptsAreReadAsTheyWereWrittenInOrderNulsAndAllTexts) {
  const std::string request = requestOf(kScripts);
  std::size_t offset = 0;
  EXPECT_EQ(readAll(request, offset), kScripts);
  EXPECT_EQ(offset, request.size());
  offset = 0;
  EXPECT_TRUE(readAll("", offset).empty());
}

TEST(ScriptPeerRequest, BytesThatAreNoScriptEndTheReadingWithoutReadingPastThem) {
  const std::string whole = requestOf({kScripts[1]});
  // Every shorter run of its bytes is cut inside the script, wherever the cut falls.
  for (std::size_t size = 1; size < whole.size(); ++size) {
    std::size_t offset = 0;
    const std::string cut = whole.substr(0, size);
    EXPECT_TRUE(readAll(cut, offset).empty()) << size;
    EXPECT_EQ(offset, 0u) << size;
  }
  auto changed = [&](std::size_t at, std::string bytes) {
    std::string request = whole;
    request.replace(at, bytes.size(), bytes);
    return request;
  };
  const std::uint64_t huge = ~std::uint64_t{0} - 4;
  const std::string hugeLength(reinterpret_cast<const char*>(&huge), sizeof huge);
  const struct {
    const char* what;
    std::string request;
  } broken[] = {
      {"a kind the peer does not know", changed(0, "\x02")},
      {"a result wanted neither yes nor no", changed(1, "\x02")},
      {"a text longer than the request", changed(2, hugeLength)},
      {"no NUL after the arguments", changed(whole.size() - 1, "x")},
  };
  for (const auto& [what, request] : broken) {
    std::size_t offset = 0;
    EXPECT_TRUE(readAll(request, offset).empty()) << what;
  }
  // What comes before the broken script is read.
  std::size_t offset = 0;
  EXPECT_EQ(readAll(requestOf({kScripts[0]}) + changed(0, "\x07"), offset).size(), 1u);
}

#include "platform/web_extension/script_peer_wire.hpp"

#include <gtest/gtest.h>

namespace {

namespace wire = twk::script_peer_wire;

TEST(ScriptPeerWire, AFormatStringIsOfTheTypeItReadsOrWrites) {
  const struct {
    const char* format;
    const char* type;
    bool matches;
  } cases[] = {
      {"(t&s@(bssas)&s)", wire::kScriptMessageType, true},
      {"(bss^as)", wire::kFrameType, true},
      {"(b&s&sas)", wire::kFrameType, true},
      {"(uu@ay)", wire::kBytesArgumentType, true},
      {"(ta(uys))", wire::kEvaluatedType, true},
      {"(&s&s)", wire::kInitialisationDataType, true},
      {"(t&s@(bssas))", wire::kScriptMessageType, false},
      {"(t&s@(bssas)&s)s", wire::kScriptMessageType, false},
      {"(bsas)", wire::kFrameType, false},
      {"(b&s&s&s)", wire::kFrameType, false},
      {"(uy&s)", wire::kEvaluatedType, false},
      {"", wire::kToldOutcomeType, false},
  };
  for (const auto& c : cases) EXPECT_EQ(wire::formatIsOfType(c.format, c.type), c.matches) << c.format;
}

}  // namespace

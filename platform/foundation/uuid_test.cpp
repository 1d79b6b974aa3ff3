/*
 * Checks the bits written into known bytes, then the shape and distinctness of random UUIDs.
 */
#include "platform/foundation/uuid.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <set>

TEST(UUID, TextFormCarriesTheVersionAndTheVariant) {
  twk::UUIDBytes ones;
  ones.fill(0xFF);
  // All-one input shows which bits are cleared: byte 6 becomes 8F and byte 8 becomes BF.
  EXPECT_EQ(twk::uuidString(ones, 8), "FFFFFFFF-FFFF-8FFF-BFFF-FFFFFFFFFFFF");
  twk::UUIDBytes counting{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                          0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
  EXPECT_EQ(twk::uuidString(counting, 4), "00112233-4455-4677-8899-AABBCCDDEEFF");
}

TEST(UUID, RandomOnesAreVersionFourAndDiffer) {
  // The variant leaves two free bits, hence 8, 9, A or B.
  const std::regex form("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    const std::string uuid = twk::randomUUIDString();
    EXPECT_TRUE(std::regex_match(uuid, form)) << uuid;
    seen.insert(uuid);
  }
  EXPECT_EQ(seen.size(), 50u);
}

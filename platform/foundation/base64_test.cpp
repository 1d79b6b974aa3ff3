#include "platform/foundation/base64.hpp"

#include <gtest/gtest.h>

using twk::base64Decode;
using twk::base64Encode;

TEST(Base64, EncodesWithPaddingOnOneLine) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"", ""},        {"f", "Zg=="},          {"fo", "Zm8="},
      {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}, {std::string("\xff\xfe\x00", 3), "//4A"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(base64Encode(c.in), c.out) << c.in;
    auto back = base64Decode(c.out);
    ASSERT_TRUE(back) << c.out;
    EXPECT_EQ(std::string(back->begin(), back->end()), c.in);
  }
  std::string big(100000, 'x');
  EXPECT_EQ(base64Encode(big).find('\n'), std::string::npos);
}

TEST(Base64, RejectsInvalidTextInsteadOfSkippingIt) {
  for (const char* bad : {"Zm9", "Zm9v\n", "Zm 9v", "Zm9v====", "=Zm9", "Zm=v", "Zm9-", "Zg==Zg==",
                          // Padding bits that are not zero: only one text stands for each byte
                          // sequence ("QQ==" and "Zm8=" are the ones that do).
                          "QR==", "QZ==", "Zm9=", "Zm8/Zm9="}) {
    EXPECT_FALSE(base64Decode(bad)) << bad;
  }
}

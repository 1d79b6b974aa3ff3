#include "platform/gtk/gtk_controls.hpp"

#include "platform/foundation/comma_decimal_locale_testing.hpp"
#include "platform/ui/color.hpp"

#include <gtest/gtest.h>

TEST(GtkControls, AButtonsTintIsWrittenWithADecimalPointUnderAUserLocaleWithADecimalComma) {
  twk::testing::CommaDecimalLocale commaDecimal;
  if (!commaDecimal.active()) GTEST_SKIP() << twk::testing::CommaDecimalLocale::kMissing;
  EXPECT_EQ(twk::gtkButtonTintStyleSheet({0, 122 / 255.0, 1, 0.5}), "button { color: rgba(0,122,255,0.5); }");
  EXPECT_EQ(twk::gtkButtonTintStyleSheet({1, 0, 0, 1}), "button { color: rgba(255,0,0,1); }");
}

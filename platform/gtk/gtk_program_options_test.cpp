#include "platform/gtk/gtk_program_options.hpp"

#include "platform/foundation/comma_decimal_locale_testing.hpp"

#include <gtest/gtest.h>

TEST(GtkProgramOptions, TakesItsOwnOptionsAndLeavesTheRestInOrder) {
  std::vector<std::string> arguments{"run",
                                     "app",
                                     "--screenshot",
                                     "shot.png",
                                     "--data-dir",
                                     "data",
                                     "--exit-when-title",
                                     "done",
                                     "--exit-after-seconds",
                                     "2.5",
                                     "--full-window",
                                     "--open",
                                     "x://y"};
  auto options = twk::takeGtkProgramOptions(arguments);
  ASSERT_TRUE(options) << options.error();
  EXPECT_EQ(options->screenshotPath, "shot.png");
  EXPECT_EQ(options->exitWhenTitle, "done");
  EXPECT_EQ(options->exitAfterSeconds, 2.5);
  EXPECT_TRUE(options->fullWindow);
  EXPECT_EQ(arguments, (std::vector<std::string>{"run", "app", "--data-dir", "data", "--open", "x://y"}));

  std::vector<std::string> plain{"run", "app"};
  options = twk::takeGtkProgramOptions(plain);
  ASSERT_TRUE(options);
  EXPECT_FALSE(options->screenshotPath || options->exitWhenTitle || options->exitAfterSeconds || options->fullWindow);
  EXPECT_EQ(plain, (std::vector<std::string>{"run", "app"}));
}

TEST(GtkProgramOptions, RefusesAMissingValueOrABadNumberOfSeconds) {
  const std::vector<std::vector<std::string>> cases{
      {"run", "app", "--screenshot"},
      {"run", "app", "--exit-after-seconds", "soon"},
      {"run", "app", "--exit-after-seconds", "0"},
      {"run", "app", "--exit-after-seconds", "-3"},
      {"run", "app", "--exit-after-seconds", "inf"},
      {"run", "app", "--exit-after-seconds", ""},
  };
  for (auto arguments : cases) {
    const auto taken = twk::takeGtkProgramOptions(arguments);
    ASSERT_FALSE(taken) << arguments.back();
    EXPECT_FALSE(taken.error().empty());
  }
}

// The toolkit adopts the user's locale before the options are read.
TEST(GtkProgramOptions, SecondsReadWithAPointUnderACommaDecimalLocale) {
  twk::testing::CommaDecimalLocale commaDecimal;
  if (!commaDecimal.active()) GTEST_SKIP() << twk::testing::CommaDecimalLocale::kMissing;
  std::vector<std::string> arguments{"run", "app", "--exit-after-seconds", "2.5"};
  const auto options = twk::takeGtkProgramOptions(arguments);
  ASSERT_TRUE(options) << options.error();
  EXPECT_EQ(options->exitAfterSeconds, 2.5);
  std::vector<std::string> comma{"run", "app", "--exit-after-seconds", "2,5"};
  EXPECT_FALSE(twk::takeGtkProgramOptions(comma)) << "the user's decimal comma is no number here";
}

// Handed to another start of the program, the words give the same options back.
TEST(GtkProgramOptions, TheirWordsGiveTheSameOptionsBack) {
  twk::GtkProgramOptions options{"shot file.png", "e2e done", 0.1 + 0.2, true, true, std::nullopt};
  auto words = twk::gtkProgramArguments(options);
  auto again = twk::takeGtkProgramOptions(words);
  ASSERT_TRUE(again) << again.error();
  EXPECT_TRUE(words.empty());
  EXPECT_EQ(again->screenshotPath, options.screenshotPath);
  EXPECT_EQ(again->exitWhenTitle, options.exitWhenTitle);
  EXPECT_EQ(again->exitAfterSeconds, options.exitAfterSeconds);
  EXPECT_TRUE(again->fullWindow);
  EXPECT_TRUE(again->automation);
  EXPECT_TRUE(twk::gtkProgramArguments({}).empty());
}

#include "platform/gtk/desktop_window_preferences.hpp"

#include "platform/foundation/log.hpp"

#include <gtest/gtest.h>

TEST(DesktopWindowPreferences, TheBundlesSizeWhereItFitsElseTheWholeScreen) {
  struct Case {
    std::string name;
    Json info;
    twk::Size screen;
    bool fullWindowAsked;
    twk::DesktopWindowPlacement expected;
    std::vector<std::string> lines;
  };
  const twk::Size desktop{1920, 1080};
  const twk::Size phone{360, 720};
  const twk::DesktopWindowPlacement fullDesktop{desktop, {}, true, true};
  const Json sized = {
      {"TWKDesktopWindow",
       {{"Width", 900}, {"Height", 700}, {"MinimumWidth", 480}, {"MinimumHeight", 360.5}, {"Resizable", false}}}};
  const Case cases[] = {
      {"no preferences: as today", Json::object(), desktop, false, fullDesktop, {}},
      {"a size that fits", sized, desktop, false, {{900, 700}, {480, 360.5}, false, false}, {}},
      {"asked for the whole screen", sized, desktop, true, fullDesktop, {}},
      {"a phone's screen", sized, phone, false, {phone, {}, true, true}, {}},
      {"a size without a height", {{"TWKDesktopWindow", {{"Width", 900}}}}, desktop, false, fullDesktop, {}},
      {"a minimum larger than the size grows it",
       {{"TWKDesktopWindow", {{"Width", 300}, {"Height", 200}, {"MinimumWidth", 640}}}},
       desktop,
       false,
       {{640, 200}, {640, 0}, true, false},
       {}},
      {"values of the wrong kind",
       {{"TWKDesktopWindow",
         {{"Width", "900"}, {"Height", -5}, {"MinimumWidth", 1e9}, {"MinimumHeight", 100}, {"Resizable", "no"}}}},
       desktop,
       false,
       fullDesktop,
       {"Left out Width of TWKDesktopWindow: it is not a positive number of points.",
        "Left out Height of TWKDesktopWindow: it is not a positive number of points.",
        "Left out MinimumWidth of TWKDesktopWindow: it is not a positive number of points.",
        "Left out Resizable of TWKDesktopWindow: it is not true or false."}},
      {"not a dictionary",
       {{"TWKDesktopWindow", 900}},
       desktop,
       false,
       fullDesktop,
       {"Left out TWKDesktopWindow: it is not a dictionary."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    twk::LogCapture capture;
    const auto placement = twk::desktopWindowPlacement(c.info, c.screen, c.fullWindowAsked);
    EXPECT_EQ(placement.size, c.expected.size);
    EXPECT_EQ(placement.minimumSize, c.expected.minimumSize);
    EXPECT_EQ(placement.resizable, c.expected.resizable);
    EXPECT_EQ(placement.fullWindow, c.expected.fullWindow);
    EXPECT_EQ(capture.lines(), c.lines);
  }
}

#include "app/status_strip.hpp"

#include <gtest/gtest.h>

TEST(StatusStrip, ShownForTheFeatureThePreferenceOrAPhoneSizedScreen) {
  const std::map<std::string, std::string> none;
  const std::map<std::string, std::string> statusBar{{"statusbar", "TWKStatusBar"}};
  const std::map<std::string, std::string> other{{"console", "TWKLogger"}};
  const twk::Size desktop{1280, 1024}, phone{390, 844}, phoneLandscape{844, 390}, tablet{820, 1180};
  const struct {
    std::map<std::string, std::string> features;
    Json settings;
    twk::Size screen;
    bool shown;
  } cases[] = {
      {none, Json::object(), desktop, false},
      {other, Json::object(), desktop, false},
      {statusBar, Json::object(), desktop, true},
      {none, {{"showstatusbar", "true"}}, desktop, true},
      {none, {{"showstatusbar", true}}, desktop, true},
      {statusBar, {{"showstatusbar", "false"}}, desktop, false},
      {none, Json::object(), phone, true},
      {none, Json::object(), phoneLandscape, true},
      {none, {{"showstatusbar", "false"}}, phone, false},
      {none, Json::object(), tablet, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(showsStatusStrip(c.features, c.settings, c.screen), c.shown)
        << c.settings << " " << c.features.size() << " " << c.screen.width << "x" << c.screen.height;
}

#include "platform/gtk/desktop_notification_display.hpp"

#include <gtest/gtest.h>

namespace twk {
namespace {

TEST(DesktopNotificationBody, IsEscapedOnlyForAServiceThatReadsMarkup) {
  const struct {
    const char* subtitle;
    const char* body;
    bool markup;
    const char* shown;
  } cases[] = {
      {"", "Fish & chips <3", false, "Fish & chips <3"},
      {"", "Fish & chips <3", true, "Fish &amp; chips &lt;3"},
      {"", R"(<a href="https://example.org">here</a>)", true,
       "&lt;a href=&quot;https://example.org&quot;&gt;here&lt;/a&gt;"},
      {"", "<img src=\"file:///home/me/secret.png\"/>", true,
       "&lt;img src=&quot;file:///home/me/secret.png&quot;/&gt;"},
      {"In the <b>garden</b>", "it's 'tea'", true, "In the &lt;b&gt;garden&lt;/b&gt;\nit&apos;s &apos;tea&apos;"},
      {"In the garden", "Green or black?", true, "In the garden\nGreen or black?"},
      {"", "", true, ""},
  };
  for (const auto& c : cases) {
    NotificationContent content;
    content.subtitle = c.subtitle;
    content.body = c.body;
    EXPECT_EQ(desktopNotificationBody(content, c.markup), c.shown) << c.body << " markup " << c.markup;
  }
}

}  // namespace
}  // namespace twk

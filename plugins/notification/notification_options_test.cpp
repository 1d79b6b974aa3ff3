#include "plugins/notification/notification_options.hpp"

#include "platform/foundation/base64.hpp"
#include "platform/foundation/bundle.hpp"
#include "platform/foundation/container.hpp"
#include "platform/foundation/log.hpp"
#include "platform/notifications/notification_calendar.hpp"

#include <gtest/gtest.h>
#include <unicode/timezone.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using namespace twk;

// No resolver is passed, so twkfile URLs need an object built by hand, as the attachment test
// does.
RMDNotificationOptions options(const char* json) { return RMDNotificationOptions(Json::parse(json)); }

TEST(RMDNotificationOptions, PlainValues) {
  EXPECT_EQ(options("{}").id(), 0);
  EXPECT_EQ(options("{}").identifier(), "0");
  EXPECT_EQ(options(R"({"id": 7.9})").identifier(), "7");
  EXPECT_EQ(options(R"({"id": "12"})").identifier(), "12");
  // A number beyond the 64-bit range is clamped to the largest id instead of wrapping.
  EXPECT_EQ(options(R"({"id": 1e300})").id(), INT64_MAX);
  // The title keeps its line break and both lines; the subtitle repeats the second line and does
  // not take it away.
  EXPECT_EQ(options(R"({"title": "Hello\nWorld"})").title(), "Hello\nWorld");
  EXPECT_EQ(options(R"({"title": "Hello\nWorld"})").subtitle(), "World");
  // Lines after the second do not reach the subtitle.
  EXPECT_EQ(options(R"({"title": "A\nB\nC"})").subtitle(), "B");
  EXPECT_EQ(options(R"({"title": "A"})").subtitle(), "");
  // An empty group id counts as absent, so both give the default category.
  EXPECT_EQ(options(R"({"actionGroupId": ""})").categoryId(), "GENERAL");
  EXPECT_EQ(options("{}").categoryId(), "GENERAL");
  EXPECT_EQ(options(R"({"actionGroupId": "chat"})").categoryId(), "chat");
  EXPECT_EQ(options(R"({"badge": 3})").badge(), 3);
  EXPECT_EQ(options("{}").badge(), std::nullopt);
  EXPECT_EQ(options(R"({"priority": "2"})").priority(), 2);
  EXPECT_TRUE(options(R"({"silent": true})").silent());
  // Wrong types read as their defaults.
  EXPECT_EQ(options(R"({"title": 5, "actions": "x", "attachments": {}})").title(), "");
  EXPECT_TRUE(options(R"({"actions": "x"})").actions().empty());
}

TEST(RMDNotificationOptions, Sound) {
  struct Case {
    const char* json;
    std::optional<NotificationSound> sound;
  };
  const Case cases[] = {
      {R"({"sound": true})", NotificationSound{true, ""}},
      {R"({"sound": false})", std::nullopt},
      {R"({"sound": ""})", std::nullopt},
      {R"({})", std::nullopt},
      {R"({"sound": "file://ping.caf"})", NotificationSound{false, "www/ping.caf"}},
      {R"({"sound": "file://sounds/ping.caf"})", NotificationSound{false, "www/sounds/ping.caf"}},
      {R"({"sound": "res://ping.caf"})", NotificationSound{false, "ping.caf"}},
      {R"({"sound": "ping.caf"})", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(options(c.json).sound(), c.sound) << c.json;
}

TEST(RMDNotificationOptions, ActionsWithTheirFlagsAndInputs) {
  LogCapture log;
  auto actions = options(R"({"actions": [
      {"id": "yes", "title": "Yes", "needsAuth": true, "ui": "decline", "launch": true},
      {"id": "reply", "title": "Reply", "type": "input", "emptyText": "Say"},
      {"id": "odd", "title": "Odd", "type": "slider"},
      {"id": "no", "title": "No", "type": "button", "submitTitle": "ignored"},
      {"id": "send", "type": "input", "submitTitle": "Send"}]})")
                     .actions();
  // "yes" sets three options whose bits add up to 7. "reply" lacks a submit title and gets
  // "Submit", while "no" is a button, so its submit title is dropped. "odd" has an unknown type
  // and is left out without stopping the actions after it.
  const std::vector<NotificationAction> expected{
      {"yes", "Yes", 7},
      {"reply", "Reply", 0, true, "Submit", "Say"},
      {"no", "No", 0},
      {"send", "", 0, true, "Send", ""},
  };
  EXPECT_EQ(actions, expected);
  EXPECT_EQ(log.lines(), std::vector<std::string>{"Unknown action type: slider"});
}

class ScopedTimeZone {
 public:
  // `TZ` has to be set before the host zone is detected, because ICU reads it there. Both are
  // changed so that the C library and ICU agree; `adoptDefault` takes ownership of the zone it is
  // given.
  explicit ScopedTimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) previous_ = old;
    setenv("TZ", zone, 1);
    icu::TimeZone::adoptDefault(icu::TimeZone::detectHostTimeZone());
  }
  // The environment goes back first, so that the detection that follows finds the earlier zone.
  ~ScopedTimeZone() {
    if (previous_)
      setenv("TZ", previous_->c_str(), 1);
    else
      unsetenv("TZ");
    icu::TimeZone::adoptDefault(icu::TimeZone::detectHostTimeZone());
  }

 private:
  // Empty when `TZ` was not set, which the destructor answers by removing the variable, not by
  // setting it to an empty text.
  std::optional<std::string> previous_;
};

TEST(RMDNotificationOptions, TriggerDerivation) {
  ScopedTimeZone zone("Europe/Berlin");
  // Wednesday 2026-06-03 08:30:00 in Berlin.
  const std::string at = "1780468200000";
  struct Case {
    std::string trigger;
    NotificationTrigger expected;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {R"({"type": "calendar", "at": )" + at + "}",
       CalendarTrigger{
           {.year = 2026, .month = 6, .day = 3, .hour = 8, .minute = 30, .second = 0, .timeZone = "Europe/Berlin"},
           false},
       {}},
      {R"({"type": "calendar", "at": )" + at + R"(, "every": "week"})",
       CalendarTrigger{{.hour = 8, .minute = 30, .second = 0, .weekday = 4, .timeZone = "Europe/Berlin"}, true},
       {}},
      {R"({"type": "calendar", "at": )" + at + R"(, "every": "hour"})",
       CalendarTrigger{{.minute = 30, .second = 0, .timeZone = "Europe/Berlin"}, true},
       {}},
      {R"({"type": "calendar", "at": )" + at + R"(, "every": "month"})",
       CalendarTrigger{{.day = 3, .hour = 8, .minute = 30, .second = 0, .timeZone = "Europe/Berlin"}, true},
       {}},
      {R"({"type": "calendar", "at": )" + at + R"(, "every": {}})",
       CalendarTrigger{
           {.year = 2026, .month = 6, .day = 3, .hour = 8, .minute = 30, .second = 0, .timeZone = "Europe/Berlin"},
           false},
       {}},
      {R"({"type": "calendar", "every": {"weekday": 7, "hour": 9}})",
       CalendarTrigger{{.hour = 9, .second = 0, .weekday = 1, .timeZone = "Europe/Berlin"}, true},
       {}},
      {R"({"type": "calendar", "every": {"weekday": 0, "hour": 9}})",
       CalendarTrigger{{.hour = 9, .second = 0, .weekday = 0, .timeZone = "Europe/Berlin"}, true},
       {}},
      {R"({"type": "calendar", "every": {"weekday": 9, "minute": 5, "colour": 3}})",
       CalendarTrigger{{.minute = 5, .second = 0, .timeZone = "Europe/Berlin"}, true},
       {"Unknown weekday: 9"}},
      {R"({"type": "calendar", "every": 30, "unit": "second"})",
       TimeIntervalTrigger{60, true},
       {"time interval must be at least 60 sec if repeating"}},
      {R"({"type": "calendar", "every": -5, "unit": "minute"})",
       TimeIntervalTrigger{60, true},
       {"time interval must be at least 60 sec if repeating"}},
      {R"({"type": "calendar", "every": 2, "unit": "minute"})", TimeIntervalTrigger{120, true}, {}},
      {R"({"type": "calendar", "in": 1, "unit": "day"})", TimeIntervalTrigger{86400, false}, {}},
      {R"({"type": "calendar", "in": 0})", TimeIntervalTrigger{0.009999999776482582, false}, {}},
      {R"({"type": "calendar", "in": 5, "unit": "fortnight"})", TimeIntervalTrigger{0.009999999776482582, false}, {}},
      {R"({"in": 1, "unit": "month"})", TimeIntervalTrigger{60 * 60 * 24 * 30.438, false}, {"Unknown type: (null)"}},
      {R"({"type": "moon", "in": 3, "unit": "second"})", TimeIntervalTrigger{3, false}, {"Unknown type: moon"}},
      {R"({"type": "location", "center": [52.5, 13.4], "radius": 100, "notifyOnEntry": true, "single": true})",
       LocationTrigger{{52.5, 13.4, 100, "4", true, false}, false},
       {}},
      {R"({"type": "location", "center": [1, 2], "notifyOnExit": true})",
       LocationTrigger{{1, 2, 0, "4", false, true}, true},
       {}},
  };
  for (const auto& c : cases) {
    LogCapture log;
    const auto trigger = RMDNotificationOptions(Json{{"id", 4}, {"trigger", Json::parse(c.trigger)}}).trigger();
    EXPECT_EQ(trigger, c.expected) << c.trigger;
    EXPECT_EQ(log.lines(), c.log) << c.trigger;
  }
}

TEST(RMDNotificationOptions, ACalendarTriggerKeepsTheZoneItWasScheduledIn) {
  // Scheduled at 09:00 every day in Berlin; stored, and read back in a run under New York.
  Json stored;
  {
    ScopedTimeZone zone("Europe/Berlin");
    for (const char* trigger : {R"({"every": {"hour": 9, "minute": 0}})", R"({"at": 1780470000000, "every": "day"})"}) {
      NotificationRequest request{"1", {}, RMDNotificationOptions(Json{{"trigger", Json::parse(trigger)}}).trigger()};
      stored.push_back(encodeRequest(request));
    }
  }
  // Written before zones were kept: the components follow the zone of the run.
  Json older = stored[0];
  older["trigger"]["components"].erase("timeZone");
  ASSERT_NE(older, stored[0]) << stored[0].dump();
  ScopedTimeZone zone("America/New_York");
  // Wednesday 2026-06-03 00:00 UTC; 09:00 in Berlin is 07:00 UTC, in New York 13:00 UTC.
  const auto after = SystemTime(std::chrono::seconds(1780444800));
  const auto nextOf = [&](const Json& json) {
    auto request = decodeRequest(json);
    EXPECT_TRUE(request);
    const auto* calendar = request ? std::get_if<CalendarTrigger>(&request->trigger) : nullptr;
    EXPECT_TRUE(calendar);
    return calendar ? nextDateMatching(calendar->dateComponents, after) : std::nullopt;
  };
  EXPECT_EQ(nextOf(stored[0]), SystemTime(std::chrono::seconds(1780444800 + 7 * 3600)));
  EXPECT_EQ(nextOf(stored[1]), SystemTime(std::chrono::seconds(1780444800 + 7 * 3600)));
  EXPECT_EQ(nextOf(older), SystemTime(std::chrono::seconds(1780444800 + 13 * 3600)));
}

TEST(RMDNotificationOptions, WeekdayZeroNeverFires) {
  const auto trigger = options(R"({"trigger": {"every": {"weekday": 0, "hour": 9}}})").trigger();
  const auto* calendar = std::get_if<CalendarTrigger>(&trigger);
  ASSERT_TRUE(calendar);
  EXPECT_EQ(nextDateMatching(calendar->dateComponents, SystemTime(std::chrono::seconds(1780444800))), std::nullopt);
}

TEST(RMDNotificationOptions, UserInfoLeavesOutTheUpdateMark) {
  // Just the top-level "updatedAt" goes; the page's own nested data comes through unchanged.
  const auto info = options(R"({"id": 1, "updatedAt": 5, "mine": {"a": 1}})").userInfo();
  EXPECT_EQ(info, Json::parse(R"({"id": 1, "mine": {"a": 1}})"));
  EXPECT_EQ(options(R"({"id": 2})").userInfo(), Json::parse(R"({"id": 2})"));
}

class AttachmentTest : public testing::Test {
 protected:
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() / ("twk-attach-" + std::to_string(getpid()));
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "bundle/www/img");
    std::filesystem::create_directories(root_ / "bundle/www/sounds");
    std::ofstream(root_ / "bundle/www/img/a.png") << "a";
    std::ofstream(root_ / "bundle/AppIcon60x60@3x.png") << "icon";
    Bundle::setMainBundle(Bundle::bundleWithPath((root_ / "bundle").string()));
    Container::setCurrent(Container::openAt((root_ / "home").string()));
    std::filesystem::create_directories(root_ / "home/Documents");
    std::ofstream(root_ / "home/Documents/plain.txt") << "p";
    // Someone else's file, beside the application's folders.
    std::ofstream(outside()) << "the user's";
  }
  void TearDown() override {
    Container::setCurrent(nullptr);
    Bundle::setMainBundle(nullptr);
    std::filesystem::remove_all(root_);
  }
  std::string outside() const { return (root_ / "outside.txt").string(); }
  std::string bundle() const { return (root_ / "bundle").string(); }
  std::string documents() const { return (root_ / "home/Documents").string(); }
  std::filesystem::path root_;
};

TEST_F(AttachmentTest, PathsResolveAgainstTheBundleTheTemporaryFolderAndTwkfileUrls) {
  const std::string plain = documents() + "/plain.txt";
  const std::string data = "base64:pic.png//" + base64Encode(std::string_view("PNGDATA"));
  LogCapture log;
  RMDNotificationOptions opts(
      Json{{"attachments",
            {"file://img/a.png", "res://icon", "file://" + plain, plain, data, "twkfile://localhost/persistent/x",
             "file://img/missing.png", "base64:bad.png//***", "base64:..//AAAA", "base64:noname"}}},
      [&](const std::string& url) -> std::optional<std::string> {
        if (url == "twkfile://localhost/persistent/x") return plain;
        return std::nullopt;
      });
  const auto attachments = opts.attachments();
  const std::string temporary = Container::current()->temporaryDirectory();
  const std::vector<NotificationAttachment> expected{
      {"file://img/a.png", bundle() + "/www/img/a.png"},
      {"res://icon", bundle() + "/AppIcon60x60@3x.png"},
      {"file://" + plain, plain},
      {plain, plain},
      {data, temporary + "pic.png"},
      {"twkfile://localhost/persistent/x", plain},
  };
  EXPECT_EQ(attachments, expected);
  std::ifstream written(temporary + "pic.png");
  std::string content((std::istreambuf_iterator<char>(written)), {});
  EXPECT_EQ(content, "PNGDATA");
  EXPECT_TRUE(log.contains("File not found: " + bundle() + "/www/img/missing.png"));
  EXPECT_TRUE(log.contains("File not found: " + temporary + "bad.png"));
  EXPECT_TRUE(log.contains("File not found: .."));
  EXPECT_TRUE(log.contains("File not found: base64:noname"));
  EXPECT_FALSE(std::filesystem::exists(temporary + "bad.png"));
}

TEST_F(AttachmentTest, OnlyTheBundleAndTheContainerAreReachable) {
  std::filesystem::create_symlink(outside(), bundle() + "/www/img/out.png");
  std::filesystem::create_symlink(outside(), documents() + "/out.txt");
  std::filesystem::create_symlink(root_, documents() + "/up");
  std::filesystem::create_symlink(documents() + "/plain.txt", documents() + "/in.txt");
  const std::string twkfileOutside = "twkfile://localhost/root" + outside();
  const struct {
    std::string attachment;
    std::optional<std::string> path;
  } cases[] = {
      {"file://" + outside(), std::nullopt},
      {outside(), std::nullopt},
      {"file:///etc/passwd", std::nullopt},
      {"/etc/passwd", std::nullopt},
      {"file://../../outside.txt", std::nullopt},
      {"file://img/../../../outside.txt", std::nullopt},
      {"res://../outside.txt", std::nullopt},
      {"file://" + bundle() + "/../outside.txt", std::nullopt},
      {documents() + "/../../outside.txt", std::nullopt},
      {"../outside.txt", std::nullopt},
      {"file://img/out.png", std::nullopt},
      {documents() + "/out.txt", std::nullopt},
      {documents() + "/up/outside.txt", std::nullopt},
      {twkfileOutside, std::nullopt},
      {"file://" + bundle() + "/www/img/a.png", bundle() + "/www/img/a.png"},
      {"file://img/../img/a.png", bundle() + "/www/img/a.png"},
      {documents() + "/in.txt", documents() + "/in.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.attachment);
    LogCapture log;
    const auto attachments = RMDNotificationOptions(Json{{"attachments", {c.attachment}}}, [&](const std::string& url) {
                               return url == twkfileOutside ? std::optional(outside()) : std::nullopt;
                             }).attachments();
    if (c.path) {
      ASSERT_EQ(attachments.size(), 1u);
      EXPECT_EQ(attachments[0].path, *c.path);
    } else {
      EXPECT_TRUE(attachments.empty()) << attachments[0].path;
      // Refused as a missing file is.
      ASSERT_EQ(log.lines().size(), 1u);
      EXPECT_EQ(log.lines()[0].rfind("File not found: ", 0), 0u);
    }
  }
}

TEST_F(AttachmentTest, ABase64AttachmentNeverWritesThroughALinkOutOfTheContainer) {
  const std::string temporary = Container::current()->temporaryDirectory();
  std::filesystem::create_directories(temporary);
  std::filesystem::create_symlink(outside(), temporary + "evil.png");
  LogCapture log;
  const auto attachments =
      RMDNotificationOptions(Json{{"attachments", {"base64:evil.png//" + base64Encode(std::string_view("X"))}}})
          .attachments();
  EXPECT_TRUE(attachments.empty());
  std::ifstream in(outside());
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "the user's");
  EXPECT_TRUE(log.contains("File not found: " + temporary + "evil.png"));
}

TEST_F(AttachmentTest, OnlyRegularFilesAreAttached) {
  std::filesystem::create_symlink(documents(), bundle() + "/www/img/documents");
  const std::string temporary = Container::current()->temporaryDirectory();
  const struct {
    std::string attachment;
    std::string logged;
  } cases[] = {
      {"file:///", "/"},
      {"file://", bundle() + "/www/"},
      {"file://img", bundle() + "/www/img"},
      {"file://img/documents", bundle() + "/www/img/documents"},
      {"res://", bundle() + "/"},
      {documents(), documents()},
      {"file://" + root_.string() + "/home", root_.string() + "/home"},
      // A NUL would cut the name the file is written under short of the path handed on.
      {std::string("base64:x\0.png//", 16) + base64Encode(std::string_view("ABC")), std::string("x\0.png", 6)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.attachment);
    LogCapture log;
    const auto attachments = RMDNotificationOptions(Json{{"attachments", {c.attachment}}}).attachments();
    EXPECT_TRUE(attachments.empty()) << attachments[0].path;
    EXPECT_EQ(log.lines(), std::vector<std::string>{"File not found: " + c.logged});
  }
  EXPECT_FALSE(std::filesystem::exists(temporary + "x"));
}

TEST_F(AttachmentTest, ASoundNameThatEndsInAFolderPlaysNothing) {
  for (const char* sound : {"res:/", "res://sounds/", "file://", "file://sounds/", "file://sounds/..", "file://."}) {
    EXPECT_EQ(RMDNotificationOptions(Json{{"sound", sound}}).sound(), std::nullopt) << sound;
  }
}

TEST_F(AttachmentTest, SoundsStayInTheBundle) {
  std::filesystem::create_symlink(outside(), bundle() + "/www/sounds/out.caf");
  std::filesystem::create_symlink(root_, bundle() + "/www/up");
  const struct {
    const char* sound;
    std::optional<std::string> name;
  } cases[] = {
      {"file://sounds/ping.caf", "www/sounds/ping.caf"},
      {"file://sounds/../sounds/ping.caf", "www/sounds/ping.caf"},
      {"file://../../../etc/passwd", std::nullopt},
      {"file://../bundle-root.caf", "bundle-root.caf"},
      {"file://../../outside.txt", std::nullopt},
      {"file://sounds/out.caf", std::nullopt},
      {"file://../bundle-root.caf", "bundle-root.caf"},
      {"file://../../outside.txt", std::nullopt},
      {"file:///etc/passwd", "www/etc/passwd"},
      {"res://ping.caf", "ping.caf"},
      {"res://..", std::nullopt},
      {"res://.", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sound);
    const auto sound = RMDNotificationOptions(Json{{"sound", c.sound}}).sound();
    EXPECT_EQ(sound, c.name ? std::optional(NotificationSound{false, *c.name}) : std::nullopt);
  }
}

}  // namespace

#include "platform/gtk/desktop_notification_display.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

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

// A notification service on a bus of the test's own, answering from the test's thread
// (the display's main thread): it holds its answer to GetCapabilities until the test
// gives it, so that a display waiting for that answer would stop the very loop that
// answers.
class SlowNotificationService {
 public:
  SlowNotificationService() : bus_(g_test_dbus_new(G_TEST_DBUS_NONE)) {
    g_test_dbus_up(bus_);
    connection_ = g_dbus_connection_new_for_address_sync(
        g_test_dbus_get_bus_address(bus_),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    g_autoptr(GDBusNodeInfo) node = g_dbus_node_info_new_for_xml(kInterface, nullptr);
    static const GDBusInterfaceVTable vtable = {onMethod, nullptr, nullptr, {}};
    g_dbus_connection_register_object(connection_, "/org/freedesktop/Notifications", node->interfaces[0], &vtable, this,
                                      nullptr, nullptr);
    g_bus_own_name_on_connection(
        connection_, "org.freedesktop.Notifications", G_BUS_NAME_OWNER_FLAGS_NONE,
        [](GDBusConnection*, const char*, gpointer self) {
          static_cast<SlowNotificationService*>(self)->owned_ = true;
        },
        nullptr, this, nullptr);
    turnUntil([this] { return owned_; });
  }
  ~SlowNotificationService() {
    g_object_unref(connection_);
    g_test_dbus_down(bus_);
    g_object_unref(bus_);
  }

  // Turns the main loop until `done` holds, for at most ten seconds; answers `done()`.
  static bool turnUntil(const std::function<bool()>& done) {
    bool late = false;
    const guint timeout = g_timeout_add_seconds(
        10, [](gpointer late) { return *static_cast<bool*>(late) = true, G_SOURCE_REMOVE; }, &late);
    while (!done() && !late) g_main_context_iteration(nullptr, TRUE);
    if (!late) g_source_remove(timeout);
    return done();
  }

  void answerCapabilities() {
    const char* capabilities[] = {"actions", "body", "inline-reply", nullptr};
    g_dbus_method_invocation_return_value(capabilitiesAsked_, g_variant_new("(^as)", capabilities));
    capabilitiesAsked_ = nullptr;
  }

  GDBusMethodInvocation* capabilitiesAsked_ = nullptr;
  // Each shown notification's summary and its actions.
  std::vector<std::string> shown;

 private:
  static constexpr const char* kInterface = R"(
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
  </interface>
</node>)";

  static void onMethod(GDBusConnection*, const char*, const char*, const char*, const char* method,
                       GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    auto& self = *static_cast<SlowNotificationService*>(data);
    const std::string name = method;
    if (name == "GetCapabilities") {
      self.capabilitiesAsked_ = invocation;
    } else if (name == "Notify") {
      const char* summary = nullptr;
      g_autoptr(GVariantIter) actions = nullptr;
      g_variant_get(parameters, "(&su&s&s&sasa{sv}i)", nullptr, nullptr, nullptr, &summary, nullptr, &actions, nullptr,
                    nullptr);
      std::string line = summary;
      const char* action = nullptr;
      while (g_variant_iter_next(actions, "&s", &action)) line += std::string(" ") + action;
      self.shown.push_back(line);
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", static_cast<guint32>(self.shown.size())));
    } else {
      g_dbus_method_invocation_return_value(invocation, nullptr);
    }
  }

  GTestDBus* bus_;
  GDBusConnection* connection_ = nullptr;
  bool owned_ = false;
};

NotificationRequest titled(const std::string& identifier, const std::string& title) {
  NotificationRequest request;
  request.identifier = identifier;
  request.content.title = title;
  return request;
}

TEST(DesktopNotificationDisplay, AsksTheServiceWithoutWaitingAndShowsWhatWaitedInOrder) {
  SlowNotificationService service;
  DesktopNotificationDisplay display;
  const std::vector<NotificationAction> reply{{"answer", "Answer", 0, true}};
  // Each returns at once: the loop that answers is this thread's.
  display.show(titled("1", "Tea"), reply, false);
  display.show(titled("2", "Cake"), {}, false);
  display.show(titled("3", "Biscuits"), {}, false);
  display.withdraw("2");
  ASSERT_TRUE(SlowNotificationService::turnUntil([&] { return service.capabilitiesAsked_ != nullptr; }));
  EXPECT_TRUE(service.shown.empty()) << "shown before the service said what it can do";
  service.answerCapabilities();
  display.show(titled("4", "Scones"), {}, false);
  ASSERT_TRUE(SlowNotificationService::turnUntil([&] { return service.shown.size() >= 3; }));
  EXPECT_EQ(service.shown, (std::vector<std::string>{"Tea default Open inline-reply Answer", "Biscuits default Open",
                                                     "Scones default Open"}));
}

}  // namespace
}  // namespace twk

// A desktop notification service for the end-to-end tests: owns
// org.freedesktop.Notifications on the session bus, writes each Notify call as one JSON
// line to a record file, answers each shown notification with the next scripted answer
// ("click", "dismiss", "action:<id>" or "reply:<text>") and then closes it (or
// "expire": closes it as an expired banner, unanswered), and runs the
// program under test as its child, ending with the child's status. Launcher-entry counts
// (com.canonical.Unity.LauncherEntry Update) are recorded as lines too. With
// --capabilities-delay it answers GetCapabilities that many milliseconds late, as a
// service that is slow to start does.
//
//   tanwick-e2e-notification-server --record FILE [--answer A]... [--capabilities-delay MS]
//       -- PROGRAM ARGS...
#include "tests/e2e/program/stand_in_bus_service.hpp"

#include <gio/gio.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <deque>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// main parses this XML and registers its interface, so GDBus checks every incoming call against it
// before onMethod runs. The types here must match the format strings in onMethod and record:
// Notify takes "susssasa{sv}i" and returns "u".
constexpr const char* kIntrospection = R"(
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/>
    </method>
    <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
    <signal name="NotificationReplied"><arg type="u"/><arg type="s"/></signal>
  </interface>
</node>)";

constexpr unsigned kAnswerDelayMilliseconds = 300;
constexpr guint32 kExpired = 1;
// Reasons sent as the second argument of NotificationClosed.
constexpr guint32 kDismissed = 2;
constexpr guint32 kClosedByCall = 3;

struct Server {
  std::string recordPath;
  std::deque<std::string> answers;
  GDBusConnection* connection = nullptr;
  guint32 nextId = 1;
  unsigned capabilitiesDelayMilliseconds = 0;
};

// Sends a signal without a destination, so whoever subscribed hears it. The parameters come fresh
// from g_variant_new, and the call takes over their floating reference.
void emit(Server& server, const char* signal, GVariant* parameters) {
  g_dbus_connection_emit_signal(server.connection, nullptr, "/org/freedesktop/Notifications",
                                "org.freedesktop.Notifications", signal, parameters, nullptr);
}

// One scripted answer waiting for its timer. onMethod allocates it and sendAnswer frees it.
struct Answer {
  Server* server;
  guint32 id;
  std::string answer;
};

gboolean sendAnswer(gpointer data) {
  std::unique_ptr<Answer> answer(static_cast<Answer*>(data));
  auto& server = *answer->server;
  const std::string& text = answer->answer;
  if (text == "click") {
    emit(server, "ActionInvoked", g_variant_new("(us)", answer->id, "default"));
  } else if (text.rfind("action:", 0) == 0) {
    emit(server, "ActionInvoked", g_variant_new("(us)", answer->id, text.substr(7).c_str()));
  } else if (text.rfind("reply:", 0) == 0) {
    emit(server, "NotificationReplied", g_variant_new("(us)", answer->id, text.substr(6).c_str()));
  }
  const guint32 reason = text == "dismiss" ? kDismissed : text == "expire" ? kExpired : kClosedByCall;
  emit(server, "NotificationClosed", g_variant_new("(uu)", answer->id, reason));
  return G_SOURCE_REMOVE;
}

void record(Server& server, GVariant* parameters, guint32 id) {
  const char *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
  guint32 replaces = 0;
  gint32 timeout = 0;
  g_autoptr(GVariantIter) actions = nullptr;
  g_autoptr(GVariantIter) hints = nullptr;
  g_variant_get(parameters, "(&su&s&s&sasa{sv}i)", &app, &replaces, &icon, &summary, &body, &actions, &hints, &timeout);
  nlohmann::json line = {{"id", id},
                         {"app", app},
                         {"icon", icon},
                         {"summary", summary},
                         {"body", body},
                         {"actions", nlohmann::json::array()},
                         {"hints", nlohmann::json::object()}};
  const char* action = nullptr;
  while (g_variant_iter_next(actions, "&s", &action)) line["actions"].push_back(action);
  const char* key = nullptr;
  GVariant* value = nullptr;
  while (g_variant_iter_next(hints, "{&sv}", &key, &value)) {
    line["hints"][key] =
        g_variant_is_of_type(value, G_VARIANT_TYPE_STRING) ? g_variant_get_string(value, nullptr) : "?";
    g_variant_unref(value);
  }
  std::ofstream(server.recordPath, std::ios::app) << line.dump() << "\n";
}

void onMethod(GDBusConnection*, const char*, const char*, const char*, const char* method, GVariant* parameters,
              GDBusMethodInvocation* invocation, gpointer data) {
  auto& server = *static_cast<Server*>(data);
  const std::string name = method;
  if (name == "GetCapabilities") {
    // As most desktops' services, it reads markup in bodies.
    g_timeout_add(
        server.capabilitiesDelayMilliseconds,
        [](gpointer invocation) {
          const char* capabilities[] = {"actions", "body", "body-markup", "inline-reply", nullptr};
          g_dbus_method_invocation_return_value(static_cast<GDBusMethodInvocation*>(invocation),
                                                g_variant_new("(^as)", capabilities));
          return G_SOURCE_REMOVE;
        },
        invocation);
  } else if (name == "Notify") {
    const guint32 id = server.nextId++;
    record(server, parameters, id);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", id));
    if (!server.answers.empty()) {
      g_timeout_add(kAnswerDelayMilliseconds, sendAnswer, new Answer{&server, id, server.answers.front()});
      server.answers.pop_front();
    }
  } else if (name == "CloseNotification") {
    g_dbus_method_invocation_return_value(invocation, nullptr);
  } else {
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(ssss)", "e2e", "tanwick", "1", "1.2"));
  }
}

void recordLauncherEntry(GDBusConnection*, const char*, const char*, const char*, const char*, GVariant* parameters,
                         gpointer data) {
  auto& server = *static_cast<Server*>(data);
  // No introspection data covers this signal, so its type is checked before g_variant_get, which
  // requires a matching format.
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(sa{sv})"))) return;
  const char* uri = nullptr;
  g_autoptr(GVariant) properties = nullptr;
  g_variant_get(parameters, "(&s@a{sv})", &uri, &properties);
  nlohmann::json line = {{"launcher", uri}};
  gint64 count = 0;
  gboolean visible = FALSE;
  // The lookup succeeds only for a key of the given type; otherwise the field is left out of the
  // line.
  if (g_variant_lookup(properties, "count", "x", &count)) line["count"] = count;
  // gboolean is an int, so the comparison makes the JSON value true or false instead of a number.
  if (g_variant_lookup(properties, "count-visible", "b", &visible)) line["visible"] = visible != FALSE;
  std::ofstream(server.recordPath, std::ios::app) << line.dump() << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  Server server;
  e2e::StandInBusService service("notification server");
  const bool read = service.readArguments(argc, argv, [&](const std::string& flag, const char* value) {
    if (flag == "--record")
      server.recordPath = value;
    else if (flag == "--answer")
      server.answers.emplace_back(value);
    else if (flag == "--capabilities-delay")
      server.capabilitiesDelayMilliseconds = static_cast<unsigned>(std::stoul(value));
    else
      return false;
    return true;
  });
  if (!read || server.recordPath.empty()) return 2;
  server.connection = service.connection();
  if (!server.connection) return 1;

  g_autoptr(GDBusNodeInfo) node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
  static const GDBusInterfaceVTable vtable = {onMethod, nullptr, nullptr, {}};
  g_dbus_connection_register_object(server.connection, "/org/freedesktop/Notifications", node->interfaces[0], &vtable,
                                    &server, nullptr, nullptr);
  g_dbus_connection_signal_subscribe(server.connection, nullptr, "com.canonical.Unity.LauncherEntry", "Update", nullptr,
                                     nullptr, G_DBUS_SIGNAL_FLAGS_NONE, recordLauncherEntry, &server, nullptr);
  return service.run("org.freedesktop.Notifications");
}

// A location service for the end-to-end tests in GeoClue's shape: owns
// org.freedesktop.GeoClue2 on the session bus, hands out one client, and while that
// client is started reports the position the position file holds ("latitude longitude")
// each time the file changes. What the program asks of it (the client it gets, the
// properties it sets, Start, Stop) is written as JSON lines to a record file, and each
// reported position as a line "GeoClue: at <file text>" on standard error. It runs the
// program under test as its child with this bus as the child's system bus, and ends with
// the child's status.
//
//   tanwick-e2e-geoclue-server --record FILE --position FILE -- PROGRAM ARGS...
#include "tests/e2e/program/stand_in_bus_service.hpp"

#include <gio/gio.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The order of the interfaces matters: main registers interfaces[0] as the manager and
// interfaces[1] as the client, and readPosition registers interfaces[2] for each location. GDBus
// checks calls, property access and value types against this description before a handler runs, so
// the handlers don't check them again.
constexpr const char* kIntrospection = R"(
<node>
  <interface name="org.freedesktop.GeoClue2.Manager">
    <property name="InUse" type="b" access="read"/>
    <property name="AvailableAccuracyLevel" type="u" access="read"/>
    <method name="GetClient"><arg type="o" direction="out"/></method>
    <method name="CreateClient"><arg type="o" direction="out"/></method>
  </interface>
  <interface name="org.freedesktop.GeoClue2.Client">
    <property name="Location" type="o" access="read"/>
    <property name="DesktopId" type="s" access="readwrite"/>
    <property name="RequestedAccuracyLevel" type="u" access="readwrite"/>
    <property name="Active" type="b" access="read"/>
    <method name="Start"/>
    <method name="Stop"/>
    <signal name="LocationUpdated"><arg type="o"/><arg type="o"/></signal>
  </interface>
  <interface name="org.freedesktop.GeoClue2.Location">
    <property name="Latitude" type="d" access="read"/>
    <property name="Longitude" type="d" access="read"/>
    <property name="Accuracy" type="d" access="read"/>
    <property name="Description" type="s" access="read"/>
  </interface>
</node>)";

constexpr const char* kManagerPath = "/org/freedesktop/GeoClue2/Manager";
constexpr const char* kClientPath = "/org/freedesktop/GeoClue2/Client/1";
constexpr guint kExactAccuracy = 8;
// The position file is polled, not watched, so while the client is started a move is noticed up to
// about this much later.
constexpr guint kPollMilliseconds = 200;
// Calls still on their way when the program ends (its Stop) are read before the end.
constexpr guint kDrainMilliseconds = 500;

// The one instance lives in main, and each callback gets it as its user data. `locations` only
// grows: the entry at i is served under the path numbered i + 1, so paths handed out earlier stay
// valid. `positionText` holds the whole text last reported and survives a Stop.
struct Server {
  std::string recordPath;
  std::string positionPath;
  GDBusConnection* connection = nullptr;
  GDBusNodeInfo* node = nullptr;
  std::string desktopId;
  guint32 accuracy = 0;
  bool active = false;
  std::string positionText;
  std::vector<std::pair<double, double>> locations;
};

// The file is opened for appending and closed again on each call, so a line is in the file once
// this returns and earlier lines are kept.
void record(Server& server, const nlohmann::json& line) {
  std::ofstream(server.recordPath, std::ios::app) << line.dump() << "\n";
}

// Counts from 1; 0 stands for no location yet and gives the path "/". With two positions reported,
// the newest is at ".../Location/2".
std::string locationPath(size_t index) {
  return index == 0 ? "/" : "/org/freedesktop/GeoClue2/Location/" + std::to_string(index);
}

// One handler serves all location objects and tells them apart by the number that ends the path:
// ".../Location/2" gives index 2 and so locations[1]. Index 0 does not come up, since readPosition
// registers paths from 1 on.
GVariant* getLocationProperty(GDBusConnection*, const char*, const char* path, const char*, const char* name, GError**,
                              gpointer data) {
  auto& server = *static_cast<Server*>(data);
  const size_t index = std::stoul(std::string(path).substr(std::string(path).rfind('/') + 1));
  const auto& [latitude, longitude] = server.locations.at(index - 1);
  const std::string property = name;
  if (property == "Latitude") return g_variant_new_double(latitude);
  if (property == "Longitude") return g_variant_new_double(longitude);
  if (property == "Accuracy") return g_variant_new_double(10);
  return g_variant_new_string("the test's position file");
}

// Reports the file's position when it is new.
gboolean readPosition(gpointer data) {
  auto& server = *static_cast<Server*>(data);
  // The file is left unread while the client is stopped, so a change made meanwhile is still new
  // at the next Start.
  if (!server.active) return G_SOURCE_CONTINUE;
  std::ifstream file(server.positionPath);
  std::stringstream text;
  text << file.rdbuf();
  double latitude = 0, longitude = 0;
  // The raw text is compared, not the numbers. Text that does not begin with two numbers, such as
  // the empty file between truncation and writing, is passed over without being remembered, and
  // the next poll reads the file again.
  if (text.str() == server.positionText || !(std::istringstream(text.str()) >> latitude >> longitude))
    return G_SOURCE_CONTINUE;
  server.positionText = text.str();
  server.locations.emplace_back(latitude, longitude);
  static const GDBusInterfaceVTable vtable = {nullptr, getLocationProperty, nullptr, {}};
  const std::string path = locationPath(server.locations.size());
  // The object has to exist before the signal names it, because the program may read its latitude
  // and longitude as soon as the signal arrives.
  g_dbus_connection_register_object(server.connection, path.c_str(), server.node->interfaces[2], &vtable, &server,
                                    nullptr, nullptr);
  // The signal carries the old path, then the new one. The first position sends "/" and
  // ".../Location/1", the second ".../Location/1" and ".../Location/2".
  g_dbus_connection_emit_signal(
      server.connection, nullptr, kClientPath, "org.freedesktop.GeoClue2.Client", "LocationUpdated",
      g_variant_new("(oo)", locationPath(server.locations.size() - 1).c_str(), path.c_str()), nullptr);
  // Only the first line of the text is printed: "52.54 13.405\n" becomes "GeoClue: at 52.54
  // 13.405", the line a test can wait for before it moves the position.
  std::fprintf(stderr, "GeoClue: at %s\n", server.positionText.substr(0, server.positionText.find('\n')).c_str());
  return G_SOURCE_CONTINUE;
}

// GetClient and CreateClient both hand out the same client path; only the recorded method name
// differs.
void onManagerMethod(GDBusConnection*, const char*, const char*, const char*, const char* method, GVariant*,
                     GDBusMethodInvocation* invocation, gpointer data) {
  record(*static_cast<Server*>(data), {{"call", method}});
  g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", kClientPath));
}

GVariant* getManagerProperty(GDBusConnection*, const char*, const char*, const char*, const char* name, GError**,
                             gpointer data) {
  auto& server = *static_cast<Server*>(data);
  if (std::string(name) == "InUse") return g_variant_new_boolean(server.active);
  return g_variant_new_uint32(kExactAccuracy);
}

// The call is recorded before it is judged, so a refused Start shows in the record as well.
void onClientMethod(GDBusConnection*, const char*, const char*, const char*, const char* method, GVariant*,
                    GDBusMethodInvocation* invocation, gpointer data) {
  auto& server = *static_cast<Server*>(data);
  const std::string name = method;
  record(server, {{"call", name}});
  // GeoClue serves only applications that say who they are.
  if (name == "Start" && server.desktopId.empty()) {
    g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.AccessDenied",
                                               "'DesktopId' property must be set");
    return;
  }
  // The interface has only Start and Stop, so whatever is not Start stops the reports.
  server.active = name == "Start";
  g_dbus_method_invocation_return_value(invocation, nullptr);
  // A position already in the file is reported at once instead of at the next poll, and after the
  // reply to Start. After a restart with an unchanged file nothing is sent, since the text equals
  // the last one reported.
  if (server.active) readPosition(&server);
}

// Location is "/" until the first position has been reported, then the path of the newest one.
GVariant* getClientProperty(GDBusConnection*, const char*, const char*, const char*, const char* name, GError**,
                            gpointer data) {
  auto& server = *static_cast<Server*>(data);
  const std::string property = name;
  if (property == "Location") return g_variant_new_object_path(locationPath(server.locations.size()).c_str());
  if (property == "DesktopId") return g_variant_new_string(server.desktopId.c_str());
  if (property == "RequestedAccuracyLevel") return g_variant_new_uint32(server.accuracy);
  return g_variant_new_boolean(server.active);
}

gboolean setClientProperty(GDBusConnection*, const char*, const char*, const char*, const char* name, GVariant* value,
                           GError**, gpointer data) {
  auto& server = *static_cast<Server*>(data);
  const std::string property = name;
  if (property == "DesktopId") {
    server.desktopId = g_variant_get_string(value, nullptr);
    record(server, {{"set", property}, {"value", server.desktopId}});
  } else {
    // DesktopId and RequestedAccuracyLevel are the only writable properties, so this is the
    // accuracy. It is stored and recorded but does not change what is reported.
    server.accuracy = g_variant_get_uint32(value);
    record(server, {{"set", property}, {"value", server.accuracy}});
  }
  return TRUE;
}

}  // namespace

// Ends with 2 for bad arguments, 1 without a bus connection, and otherwise with the status that
// run returns.
int main(int argc, char** argv) {
  Server server;
  e2e::StandInBusService service("GeoClue server");
  const bool read = service.readArguments(argc, argv, [&](const std::string& flag, const char* value) {
    if (flag == "--record")
      server.recordPath = value;
    else if (flag == "--position")
      server.positionPath = value;
    else
      return false;
    return true;
  });
  // Both files are required: without them there is nowhere to record calls and no position to
  // report.
  if (!read || server.recordPath.empty() || server.positionPath.empty()) return 2;
  server.connection = service.connection();
  if (!server.connection) return 1;

  server.node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
  static const GDBusInterfaceVTable managerVtable = {onManagerMethod, getManagerProperty, nullptr, {}};
  static const GDBusInterfaceVTable clientVtable = {onClientMethod, getClientProperty, setClientProperty, {}};
  // The manager and the client are registered before run starts, so they are in place when the
  // program makes its first call.
  g_dbus_connection_register_object(server.connection, kManagerPath, server.node->interfaces[0], &managerVtable,
                                    &server, nullptr, nullptr);
  g_dbus_connection_register_object(server.connection, kClientPath, server.node->interfaces[1], &clientVtable, &server,
                                    nullptr, nullptr);
  g_timeout_add(kPollMilliseconds, readPosition, &server);
  // This bus is the program's system bus too: GeoClue lives there.
  g_autofree char* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  const int status =
      service.run("org.freedesktop.GeoClue2", {{"DBUS_SYSTEM_BUS_ADDRESS", address}}, kDrainMilliseconds);
  // Released only after run, because readPosition takes the location interface from this node for
  // each new position.
  g_dbus_node_info_unref(server.node);
  return status;
}

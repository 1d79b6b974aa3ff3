#pragma once
// The device's position from GeoClue, the desktop's location service on the system bus
// (org.freedesktop.GeoClue2). Started, it makes sure the service is there, asks the
// person once whether the application may use the location, then runs a GeoClue client
// under the application's desktop id and hands on every position the client reports.
// Without the service, or refused, it logs so once and reports nothing. Ending it stops
// the client and drops every call still on its way.
//
// The system bus is the one DBUS_SYSTEM_BUS_ADDRESS names, when set (as GIO does).
#include "platform/foundation/bundle.hpp"
#include "platform/glib/object_ptr.hpp"
#include "platform/notifications/location_source.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

typedef struct _GDBusConnection GDBusConnection;
typedef struct _GCancellable GCancellable;
typedef struct _GVariant GVariant;
typedef struct _GError GError;

namespace twk {

class GeoClueLocationSource : public LocationSource {
 public:
  GeoClueLocationSource();
  ~GeoClueLocationSource() override;
  GeoClueLocationSource(const GeoClueLocationSource&) = delete;
  GeoClueLocationSource& operator=(const GeoClueLocationSource&) = delete;

  void start(PositionHandler handler, AskOnce askOnce) override;

  // The position that a GeoClue location's properties (a{sv}: "Latitude", "Longitude" in
  // degrees) give, if they give a valid one.
  static std::optional<std::pair<double, double>> positionInProperties(GVariant* properties);
  // The id GeoClue knows the application by: its desktop file id without ".desktop".
  static std::string desktopIdForBundle(const Bundle& bundle);

 private:
  using Reply = std::function<void(GeoClueLocationSource& self, GVariant* reply, GError* error)>;

  void call(const std::string& path, const char* interface, const char* method, GVariant* parameters,
            const char* replyType, Reply then);
  void setClientProperty(const char* name, GVariant* value, Reply then);
  void askPermission();
  // Gets the client, says who asks and how exactly, then starts it.
  void startClient();
  void startUpdates();
  void readLocation(const std::string& path);
  void reportUnavailable(const char* why);

  glib::ObjectPtr<GCancellable> cancellable_;
  glib::ObjectPtr<GDBusConnection> connection_;
  PositionHandler handler_;
  AskOnce askOnce_;
  std::string clientPath_;
  unsigned subscription_ = 0;
  bool clientStarted_ = false;
  // The shared state the asynchronous callbacks reach while the source lives.
  std::shared_ptr<GeoClueLocationSource*> self_;
};

}  // namespace twk

/*
 * Follows the machine's position through the GeoClue service on the system bus and passes each
 * valid one to a handler. start() sets off a chain in which each step begins in the reply to the
 * one before: connect, see that the service answers, ask the person, get a client, set its two
 * properties, start it. A failed step logs its reason and ends the chain, with no retry. Callbacks
 * hold the shared cell self_, set to null by the destructor, and do nothing once the source is
 * gone.
 */
#include "platform/gtk/geoclue_location_source.hpp"

#include "platform/foundation/log.hpp"
#include "platform/glib/glib_box.hpp"
#include "platform/gtk/desktop_entry.hpp"
#include "platform/web/web_ui_presenter.hpp"

#include <gio/gio.h>

#include <cmath>
#include <cstdint>

namespace twk {

namespace {

constexpr const char* kBusName = "org.freedesktop.GeoClue2";
constexpr const char* kManagerPath = "/org/freedesktop/GeoClue2/Manager";
constexpr const char* kManagerInterface = "org.freedesktop.GeoClue2.Manager";
constexpr const char* kClientInterface = "org.freedesktop.GeoClue2.Client";
constexpr const char* kLocationInterface = "org.freedesktop.GeoClue2.Location";
constexpr const char* kPropertiesInterface = "org.freedesktop.DBus.Properties";
constexpr const char* kDesktopSuffix = ".desktop";
// GeoClue's "exact" level: regions can be as small as a street corner.
constexpr std::uint32_t kExactAccuracy = 8;
// GeoClue may need a moment to start on its first call (bus activation).
constexpr int kCallTimeoutMilliseconds = 10000;

using Self = std::shared_ptr<GeoClueLocationSource*>;

void reportNotStarted(const char* why) {
  log("Notifications: the location service did not start (%@); region triggers do not fire", why);
}

}  // namespace

GeoClueLocationSource::GeoClueLocationSource()
    : cancellable_(g_cancellable_new()), self_(std::make_shared<GeoClueLocationSource*>(this)) {}

GeoClueLocationSource::~GeoClueLocationSource() {
  *self_ = nullptr;
  // Ends the calls still under way. Their callbacks run later, and the null set above keeps them
  // away from this object.
  g_cancellable_cancel(cancellable_.get());
  if (!connection_) return;
  if (subscription_) g_dbus_connection_signal_unsubscribe(connection_.get(), subscription_);
  if (clientStarted_) {
    // Not cancellable: the service is to hear it even as the program ends.
    g_dbus_connection_call(connection_.get(), kBusName, clientPath_.c_str(), kClientInterface, "Stop", nullptr, nullptr,
                           G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
    // The call above is only queued; flushing writes it out before the program can end.
    g_dbus_connection_flush_sync(connection_.get(), nullptr, nullptr);
  }
}

// Gives a position only when both values are present, finite and in range, limits included: 90 and
// -180 pass, 90.5 and 0 do not.
std::optional<std::pair<double, double>> GeoClueLocationSource::positionInProperties(GVariant* properties) {
  // g_variant_lookup needs a dictionary, so the type is checked first.
  if (!properties || !g_variant_is_of_type(properties, G_VARIANT_TYPE_VARDICT)) return std::nullopt;
  double latitude = 0, longitude = 0;
  // Also fails when the value is there but is not a double.
  if (!g_variant_lookup(properties, "Latitude", "d", &latitude) ||
      !g_variant_lookup(properties, "Longitude", "d", &longitude))
    return std::nullopt;
  // NaN needs the finiteness test, since every comparison with it is false and the range checks
  // would let it through.
  if (!std::isfinite(latitude) || !std::isfinite(longitude) || std::abs(latitude) > 90 || std::abs(longitude) > 180)
    return std::nullopt;
  return std::pair(latitude, longitude);
}

std::string GeoClueLocationSource::desktopIdForBundle(const Bundle& bundle) {
  std::string id = desktopFileIdForBundle(bundle);
  // Cuts the eight characters of the suffix, so "tanwick-org.example.notes.desktop" becomes
  // "tanwick-org.example.notes". An id without the suffix stays whole.
  if (id.ends_with(kDesktopSuffix)) id.resize(id.size() - std::string_view(kDesktopSuffix).size());
  return id;
}

void GeoClueLocationSource::start(PositionHandler handler, AskOnce askOnce) {
  // Both functions are stored before the first request because the later steps use them after
  // start() has returned.
  handler_ = std::move(handler);
  askOnce_ = std::move(askOnce);
  g_bus_get(
      G_BUS_TYPE_SYSTEM, cancellable_.get(),
      [](GObject*, GAsyncResult* result, gpointer data) {
        auto self = glib::takeBoxed<Self>(data);
        g_autoptr(GError) error = nullptr;
        g_autoptr(GDBusConnection) connection = g_bus_get_finish(result, &error);
        // Null when the source ended while the bus was being reached; nothing of it may be touched
        // then.
        auto* source = **self;
        if (!source) return;
        if (!connection) return source->reportUnavailable(error->message);
        // Hands the reference over to connection_; without the steal, the automatic pointer would
        // release it at the end of this callback.
        source->connection_.reset(static_cast<GDBusConnection*>(g_steal_pointer(&connection)));
        // Reading a property of the manager starts the service if the bus can, and
        // tells whether it is there at all.
        source->call(kManagerPath, kPropertiesInterface, "Get",
                     g_variant_new("(ss)", kManagerInterface, "AvailableAccuracyLevel"), "(v)",
                     [](GeoClueLocationSource& source, GVariant* reply, GError* error) {
                       // Only the fact of an answer counts, not the level in it. Asking the person
                       // comes after this, so nobody is asked when there is no service.
                       if (!reply) return source.reportUnavailable(error->message);
                       source.askPermission();
                     });
      },
      glib::boxed(self_));
}

// Sends one request and runs `then` with either a reply or an error, the other being null. A null
// replyType accepts a reply of any type.
void GeoClueLocationSource::call(const std::string& path, const char* interface, const char* method,
                                 GVariant* parameters, const char* replyType, Reply then) {
  // Keeps the cell and the continuation alive until the answer arrives, even if the source ends
  // first.
  struct Pending {
    Self self;
    Reply then;
  };
  g_dbus_connection_call(
      connection_.get(), kBusName, path.c_str(), interface, method, parameters,
      replyType ? G_VARIANT_TYPE(replyType) : nullptr, G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMilliseconds,
      cancellable_.get(),
      [](GObject* connection, GAsyncResult* result, gpointer data) {
        auto pending = glib::takeBoxed<Pending>(data);
        g_autoptr(GError) error = nullptr;
        g_autoptr(GVariant) reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(connection), result, &error);
        // The one place that checks for an ended source, which is why continuations get a plain
        // reference and need no check of their own.
        if (auto* source = *pending->self) pending->then(*source, reply, error);
      },
      glib::boxed(Pending{self_, std::move(then)}));
}

void GeoClueLocationSource::reportUnavailable(const char* why) {
  log("Notifications: no location service (%@); region triggers do not fire", why);
}

void GeoClueLocationSource::askPermission() {
  // The answer can come long after this returns, so the lambda holds the cell rather than `this`.
  Self self = self_;
  // Gets two functions: how to put the question, and what to do with the answer. The first uses
  // nothing of the source, so the dialog may outlast it.
  askOnce_(
      [](Answer answer) {
        // Closing the dialog presses its last button: no answer is a refusal.
        Alert alert{"Location",
                    "Allow " + mainBundleDisplayName() + " to use your location?",
                    {"Allow", "Don't Allow"},
                    std::nullopt};
        webUIPresenter().presentAlert(
            alert, [answer = std::move(answer)](const AlertAnswer& pressed) { answer(pressed.buttonIndex == 0); });
      },
      [self](bool granted) {
        auto* source = *self;
        if (!source) return;
        if (!granted) {
          log("Notifications: the location is not allowed; region triggers do not fire");
          return;
        }
        source->startClient();
      });
}

void GeoClueLocationSource::startClient() {
  call(kManagerPath, kManagerInterface, "GetClient", nullptr, "(o)",
       [](GeoClueLocationSource& source, GVariant* reply, GError* error) {
         if (!reply) return reportNotStarted(error->message);
         const char* path = nullptr;
         g_variant_get(reply, "(&o)", &path);
         // The path read with "&o" belongs to the reply, which is freed after this callback, so it
         // is copied for the later calls and for Stop.
         source.clientPath_ = path;
         // Subscribed before Start is sent, so the first update cannot be missed. The path limits
         // it to the signals of this client.
         source.subscription_ = g_dbus_connection_signal_subscribe(
             source.connection_.get(), kBusName, kClientInterface, "LocationUpdated", path, nullptr,
             G_DBUS_SIGNAL_FLAGS_NONE,
             [](GDBusConnection*, const char*, const char*, const char*, const char*, GVariant* parameters,
                gpointer data) {
               auto* source = *glib::unboxed<Self>(data);
               if (!source || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(oo)"))) return;
               const char* location = nullptr;
               // The signal carries the old and the new location's path; the null skips the old
               // one.
               g_variant_get(parameters, "(&o&o)", nullptr, &location);
               source->readLocation(location);
             },
             glib::boxed(source.self_), &glib::freeBoxed<Self>);
         auto bundle = Bundle::mainBundle();
         // A program without a main bundle introduces itself by the fixed name.
         const std::string desktopId = bundle ? desktopIdForBundle(*bundle) : "tanwick";
         // The properties are set one after the other, each from the reply to the last, so Start
         // goes out only when the service has accepted both.
         source.setClientProperty(
             "DesktopId", g_variant_new_string(desktopId.c_str()),
             [](GeoClueLocationSource& source, GVariant*, GError*) {
               source.setClientProperty(
                   "RequestedAccuracyLevel", g_variant_new_uint32(kExactAccuracy),
                   [](GeoClueLocationSource& source, GVariant*, GError*) { source.startUpdates(); });
             });
       });
}

void GeoClueLocationSource::startUpdates() {
  // Stopped on the way out even if the answer to Start is still on its way then.
  clientStarted_ = true;
  call(clientPath_, kClientInterface, "Start", nullptr, nullptr,
       [](GeoClueLocationSource& source, GVariant* reply, GError* error) {
         if (reply) return;
         // Nothing is running after a refusal, so the destructor has no Stop to send.
         source.clientStarted_ = false;
         reportNotStarted(error->message);
       });
}

// `name` is kept as a pointer and read again when the reply comes, so it has to outlive the call,
// as a string literal does. `value` is wrapped in a variant, as the Set method of D-Bus properties
// expects.
void GeoClueLocationSource::setClientProperty(const char* name, GVariant* value, Reply then) {
  call(clientPath_, kPropertiesInterface, "Set", g_variant_new("(ssv)", kClientInterface, name, value), nullptr,
       [name, then = std::move(then)](GeoClueLocationSource& source, GVariant* reply, GError* error) {
         if (!reply) {
           log("Notifications: the location service refused the %@ (%@); region triggers do not fire", name,
               error->message);
           // Leaves `then` uncalled, which ends the chain before Start.
           return;
         }
         then(source, reply, error);
       });
}

// The update signal names only an object, so its properties are fetched separately. GetAll brings
// both coordinates in one reply, so they belong together.
void GeoClueLocationSource::readLocation(const std::string& path) {
  call(path, kPropertiesInterface, "GetAll", g_variant_new("(s)", kLocationInterface), "(a{sv})",
       [path](GeoClueLocationSource& source, GVariant* reply, GError* error) {
         if (!reply) {
           log("Notifications: the location service did not tell the location %@ (%@)", path, error->message);
           return;
         }
         // The reply is a tuple with the dictionary as its single member. The child comes with a
         // reference of its own, released by the automatic pointer.
         g_autoptr(GVariant) properties = g_variant_get_child_value(reply, 0);
         // A location without a valid position is passed over without a log line, and the handler
         // waits for the next update.
         if (auto position = positionInProperties(properties)) source.handler_(position->first, position->second);
       });
}

}  // namespace twk

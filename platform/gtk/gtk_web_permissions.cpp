#include "platform/gtk/gtk_web_permissions.hpp"

#include "platform/foundation/log.hpp"
#include "platform/foundation/permission_store.hpp"
#include "platform/foundation/rule_checks.hpp"
#include "platform/gtk/desktop_entry.hpp"
#include "platform/gtk/geoclue_location_source.hpp"
#include "platform/gtk/gtk_web_notifications.hpp"
#include "platform/notifications/file_location_source.hpp"
#include "platform/notifications/user_notification_center.hpp"
#include "platform/web/permission_question.hpp"

#include <webkit/webkit.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string_view>

namespace twk {

namespace {

// A position from a source that tells no accuracy.
constexpr double kUnknownAccuracyMetres = 0;

PermissionQuestion locationQuestion() {
  return {PermissionStore::kLocation, "Location", "Allow " + mainBundleDisplayName() + " to use your location?"};
}

// Answers the request once the answer is known; WebKit keeps it waiting while it is held.
std::function<void(bool)> answering(WebKitPermissionRequest* request) {
  std::shared_ptr<WebKitPermissionRequest> held(WEBKIT_PERMISSION_REQUEST(g_object_ref(request)), g_object_unref);
  return [held](bool granted) {
    if (granted) {
      webkit_permission_request_allow(held.get());
    } else {
      webkit_permission_request_deny(held.get());
    }
  };
}

// `what` names the request in the log.
void refuse(WebKitPermissionRequest* request, const char* what) {
  log("Web permissions: refused the page's request for %@: the program has no permission of its own for it", what);
  webkit_permission_request_deny(request);
}

void askForNotifications(std::function<void(bool)> answer) {
  auto center = UserNotificationCenter::installedNotificationCenter();
  if (!center) {
    log("Web permissions: the program has no notification centre; web notifications are refused");
    return answer(false);
  }
  center->requestAuthorization(std::move(answer));
}

// The camera first, then the microphone: granted when every device asked for is.
void askForCapture(bool camera, bool microphone, std::function<void(bool)> answer) {
  auto thenMicrophone = [microphone, answer](bool granted) {
    if (!granted || !microphone) return answer(granted);
    askPermissionOnce(microphoneQuestion(), answer);
  };
  if (camera) return askPermissionOnce(cameraQuestion(), thenMicrophone);
  thenMicrophone(true);
}

gboolean permissionRequested(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
  if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) {
    askForNotifications(answering(request));
  } else if (WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request)) {
    askPermissionOnce(locationQuestion(), answering(request));
  } else if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
    auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
    if (webkit_user_media_permission_is_for_display_device(media)) {
      refuse(request, "screen capture");
    } else {
      askForCapture(webkit_user_media_permission_is_for_video_device(media),
                    webkit_user_media_permission_is_for_audio_device(media), answering(request));
    }
  } else {
    refuse(request, G_OBJECT_TYPE_NAME(request));
  }
  return TRUE;
}

gboolean showNotification(WebKitWebView* view, WebKitNotification* notification, gpointer) {
  if (auto display = GtkWebNotificationDisplay::installed()) {
    display->showWebNotification(view, notification);
  } else {
    log("Web permissions: the program has no notification display; the page's notification is not shown");
  }
  return TRUE;
}

// The source the region triggers use, one of its own for the page.
std::shared_ptr<LocationSource> pageLocationSource() {
  if (const char* path = std::getenv("TANWICK_LOCATION"); path && *path)
    return std::make_shared<FileLocationSource>(path);
  return std::make_shared<GeoClueLocationSource>();
}

// The source feeding WebKit while a page watches the position. Main thread. Made after the
// run loop, it ends before it when the program does (a source kept on the manager would
// outlive the loop, which its timers need).
std::shared_ptr<LocationSource>& runningLocationSource() {
  TWK_ASSERT_MAIN_THREAD();
  static std::shared_ptr<LocationSource> source;
  return source;
}

gboolean startLocation(WebKitGeolocationManager* manager, gpointer) {
  // A fresh source tells the position at once, also to a page that asks again while
  // WebKit has not yet stopped the last one.
  auto& source = runningLocationSource();
  source = pageLocationSource();
  source->start(
      [manager](double latitude, double longitude) {
        WebKitGeolocationPosition* position =
            webkit_geolocation_position_new(latitude, longitude, kUnknownAccuracyMetres);
        webkit_geolocation_manager_update_position(manager, position);
        webkit_geolocation_position_free(position);
      },
      // WebKit starts the source only for a page the person allowed to know the location.
      [](LocationSource::Question, LocationSource::Answer answer) { answer(true); });
  return TRUE;
}

void stopLocation(WebKitGeolocationManager*, gpointer) { runningLocationSource().reset(); }

void connectLocation(WebKitWebView* view) {
  WebKitWebContext* context = webkit_web_view_get_context(view);
  static constexpr const char* kConnected = "twk-location-connected";
  if (g_object_get_data(G_OBJECT(context), kConnected)) return;
  g_object_set_data(G_OBJECT(context), kConnected, GINT_TO_POINTER(1));
  WebKitGeolocationManager* manager = webkit_web_context_get_geolocation_manager(context);
  g_signal_connect(manager, "start", G_CALLBACK(startLocation), nullptr);
  g_signal_connect(manager, "stop", G_CALLBACK(stopLocation), nullptr);
}

}  // namespace

void connectWebPermissions(WebKitWebView* view) {
  // Machines without a camera or a microphone, and the tests, may give pages WebKit's
  // stand-in devices.
  if (const char* devices = std::getenv("TANWICK_WEB_CAPTURE_DEVICES"); devices && std::string_view(devices) == "mock")
    webkit_settings_set_enable_mock_capture_devices(webkit_web_view_get_settings(view), TRUE);
  g_signal_connect(view, "permission-request", G_CALLBACK(permissionRequested), nullptr);
  g_signal_connect(view, "show-notification", G_CALLBACK(showNotification), nullptr);
  connectLocation(view);
}

}  // namespace twk

#pragma once
// The web's permission requests, answered through the permission of the program's own
// service for the same thing, so that the person is asked once per application whoever
// asks first, and the answer file answers in unattended runs:
//
//   web notifications          the notification centre's permission; shown through the
//                              program's notification display (gtk_web_notifications.hpp)
//   geolocation                the "Location" question; positions from the location
//                              source the region triggers use (TANWICK_LOCATION's file,
//                              else GeoClue)
//   getUserMedia, camera       the capture service's camera permission
//   getUserMedia, microphone   the media service's microphone permission
//
// Every other request (screen capture, pointer lock, clipboard, ...) is refused with a log
// line naming it.
typedef struct _WebKitWebView WebKitWebView;

namespace twk {

// Answers the view's permission requests and shows its notifications. Once per view.
void connectWebPermissions(WebKitWebView* view);

}  // namespace twk

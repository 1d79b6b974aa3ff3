#pragma once
// The application's notification centre: the one store of its local notifications.
// Pending requests, delivered notifications and the categories live in a
// `NotificationStore`, so they outlast the program; triggers are armed on the main run
// loop, and a request whose time came while the program was not running fires as soon
// as the centre opens. Firing moves a request to the delivered list (a repeating one
// stays pending with its next date), asks the delegate how to present it while the
// program runs and shows it through the installed `NotificationDisplay`; a presentation
// with the badge option sets the application's badge to the content's number.
//
// Every operation may be called from any thread; delegate calls and timers run on the
// main run loop.
#include "platform/foundation/json.hpp"
#include "platform/foundation/run_loop.hpp"
#include "platform/notifications/location_source.hpp"
#include "platform/notifications/notification_display.hpp"
#include "platform/notifications/notification_store.hpp"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace twk {

class UserNotificationCenterDelegate {
 public:
  virtual ~UserNotificationCenterDelegate() = default;
  // A notification fires while the program runs; `completion` takes the presentation
  // options (a union of NotificationPresentationOptions). Not calling it shows nothing.
  virtual void willPresentNotification(const NotificationRequest& request,
                                       std::function<void(unsigned options)> completion) = 0;
  virtual void didReceiveNotificationResponse(const NotificationResponse& response,
                                              std::function<void()> completion) = 0;
};

class UserNotificationCenter : public std::enable_shared_from_this<UserNotificationCenter> {
 public:
  UserNotificationCenter(std::unique_ptr<NotificationStore> store, std::shared_ptr<NotificationDisplay> display);
  UserNotificationCenter(const UserNotificationCenter&) = delete;
  UserNotificationCenter& operator=(const UserNotificationCenter&) = delete;

  // The process's centre. Using it before one is installed is a programming error and aborts.
  static std::shared_ptr<UserNotificationCenter> currentNotificationCenter();
  // The process's centre, or null for a program without one.
  static std::shared_ptr<UserNotificationCenter> installedNotificationCenter();
  // Installs `center` and arms its triggers (firing those whose time has passed).
  static void setCurrentNotificationCenter(std::shared_ptr<UserNotificationCenter> center);

  // Answers that came while there was no delegate (the person's click that started the
  // program) go to the new delegate at once, oldest first.
  void setDelegate(std::weak_ptr<UserNotificationCenterDelegate> delegate);

  void setNotificationCategories(const std::vector<NotificationCategory>& categories);
  std::vector<NotificationCategory> notificationCategories();

  // Adds the request, replacing a pending one with its identifier.
  NotificationStoreResult addNotificationRequest(const NotificationRequest& request);
  // Adds them all in one write to the store: all are added or none.
  NotificationStoreResult addNotificationRequests(const std::vector<NotificationRequest>& requests);
  std::vector<NotificationRequest> pendingNotificationRequests();
  std::vector<DeliveredNotification> deliveredNotifications();
  void removePendingNotificationRequests(const std::vector<std::string>& identifiers);
  void removeAllPendingNotificationRequests();
  void removeDeliveredNotifications(const std::vector<std::string>& identifiers);
  void removeAllDeliveredNotifications();

  // The number on the application's icon, kept with the notifications so that it
  // outlasts the program as an icon's badge does; 0 when none was kept.
  long badgeNumber();
  void setBadgeNumber(long number);

  NotificationSettings notificationSettings();
  // Asks the person once; the answer is remembered in the program's permission store,
  // never in the notification store, whose file is in the data container a page writes
  // (a page would grant itself the permission). `answer` runs on the main run loop.
  void requestAuthorization(std::function<void(bool granted)> answer);

  // A new position of the device, in degrees. Region triggers fire on crossing their
  // circle's edge as they ask (entering, leaving); the first position only tells where
  // the device is. Main thread.
  void updateLocation(double latitude, double longitude);
  // Where positions come from: started once a region trigger is pending, so that an
  // application without them never asks for the location. If the source asks, the
  // person's answer is the permission store's Location answer, the one the page's
  // geolocation also uses. The source stays its owner's, who ends it. Main thread.
  void setLocationSource(std::weak_ptr<LocationSource> source);

  // The person's answer to a delivered notification, as the display reports it or as
  // another program hands it over: the notification leaves the delivered list and the
  // delegate hears the response; without a delegate the response waits for one. An
  // identifier that is not delivered is logged and dropped. Main thread.
  void receiveResponse(const std::string& identifier, const std::string& actionIdentifier,
                       const std::optional<std::string>& userText);

  // Sets the trigger timer for the earliest pending date and fires what is due. Main thread.
  void armTriggers();
  // The earliest date a pending request fires next, if any.
  std::optional<SystemTime> nextFireDate();
  // Whether what the centre holds outlasts the run (its store's file could be opened).
  bool keepsNotificationsAfterTheRun();

 private:
  void fireDue();
  void present(const NotificationRequest& request);
  // A presented notification's badge: the application's icon shows it.
  void applyBadgeNumber(long number);
  std::optional<NotificationCategory> categoryNamed(const std::string& identifier);
  void scheduleArming();
  void startLocationSourceWhenNeeded();
  void askOnceForLocation(LocationSource::Question question, LocationSource::Answer answer);

  std::mutex mutex_;
  std::unique_ptr<NotificationStore> store_;
  std::shared_ptr<NotificationDisplay> display_;
  std::weak_ptr<UserNotificationCenterDelegate> delegate_;
  std::optional<RunLoop::TimerId> timer_;
  bool armingPosted_ = false;
  std::vector<std::function<void(bool)>> waitingForAuthorization_;
  std::vector<NotificationResponse> responsesWithoutDelegate_;
  // Whether the device was inside each region at the last position; main thread.
  std::map<std::string, bool> insideRegion_;
  std::optional<std::pair<double, double>> lastPosition_;
  std::weak_ptr<LocationSource> locationSource_;
  bool locationSourceStarted_ = false;
};

// The person's answer to a delivered notification as another program hands it over
// ({"identifier", "actionIdentifier", "userText" when typed}): the current centre
// receives it. Logged and dropped when there is no centre or the answer is malformed.
// Main thread.
void receiveHandedOverResponse(const Json& response);

// The distance in metres between two positions on the earth, in degrees.
double distanceInMetres(double latitude1, double longitude1, double latitude2, double longitude2);

// The first date after `after` at which `trigger` fires, if a clock fires it at all.
std::optional<SystemTime> firstFireDate(const NotificationTrigger& trigger, SystemTime after);

}  // namespace twk

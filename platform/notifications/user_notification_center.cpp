#include "platform/notifications/user_notification_center.hpp"

#include "platform/foundation/installed.hpp"
#include "platform/foundation/log.hpp"
#include "platform/foundation/permission_store.hpp"
#include "platform/notifications/notification_calendar.hpp"
#include "platform/notifications/notification_dates.hpp"
#include "platform/ui/application.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <tuple>

namespace twk {

namespace {

constexpr const char* kBadgeKey = "badge";
// Dates are kept as seconds in a double, which rounds below a microsecond: a timer
// that ends this close to its date has reached it.
constexpr double kFireTolerance = 0.001;
// How soon firing is tried again after the store refused to record it.
constexpr double kRetrySeconds = 1;
// The longest timer armed at once: a later date is reached by arming again, so that no
// run loop has to count a delay of years.
constexpr double kLongestTimerSeconds = 24 * 60 * 60;

Installed<UserNotificationCenter> installed("notification centre");

// The date a repeating trigger fires after having fired at `fired`, skipping the dates
// that passed while nothing ran (one delivery stands for all the missed ones).
std::optional<SystemTime> repeatDate(const NotificationTrigger& trigger, SystemTime fired, SystemTime now) {
  if (const auto* interval = std::get_if<TimeIntervalTrigger>(&trigger)) {
    if (interval->timeInterval <= 0) return std::nullopt;
    const double missed = std::floor(secondsSince1970(now) - secondsSince1970(fired)) / interval->timeInterval;
    return addingSeconds(fired, (std::max(0.0, std::floor(missed)) + 1) * interval->timeInterval);
  }
  if (const auto* calendar = std::get_if<CalendarTrigger>(&trigger))
    return nextDateMatching(calendar->dateComponents, std::max(fired, now));
  return std::nullopt;
}

}  // namespace

// Takes an answer that arrives as JSON. Both identifiers must be strings; the typed text may be
// missing, but if present must be a string too. Anything else, or no installed centre, is logged
// and dropped.
void receiveHandedOverResponse(const Json& response) {
  auto center = installed.current();
  const auto identifier = response.find("identifier");
  const auto action = response.find("actionIdentifier");
  const auto text = response.find("userText");
  if (!center || identifier == response.end() || !identifier->is_string() || action == response.end() ||
      !action->is_string() || (text != response.end() && !text->is_string())) {
    log("Notifications: an answer was handed over that cannot be received: %@", response.dump());
    return;
  }
  center->receiveResponse(identifier->get<std::string>(), action->get<std::string>(),
                          text != response.end() ? std::optional(text->get<std::string>()) : std::nullopt);
}

// The haversine formula on a sphere, with coordinates in degrees. One degree of latitude along a
// meridian gives 6371000 * pi / 180, about 111195 metres.
double distanceInMetres(double latitude1, double longitude1, double latitude2, double longitude2) {
  constexpr double kEarthRadius = 6371000;
  constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180;
  const double dLatitude = (latitude2 - latitude1) * kRadiansPerDegree;
  const double dLongitude = (longitude2 - longitude1) * kRadiansPerDegree;
  const double a = std::sin(dLatitude / 2) * std::sin(dLatitude / 2) +
                   std::cos(latitude1 * kRadiansPerDegree) * std::cos(latitude2 * kRadiansPerDegree) *
                       std::sin(dLongitude / 2) * std::sin(dLongitude / 2);
  return 2 * kEarthRadius * std::atan2(std::sqrt(a), std::sqrt(1 - a));
}

std::optional<SystemTime> firstFireDate(const NotificationTrigger& trigger, SystemTime after) {
  if (const auto* interval = std::get_if<TimeIntervalTrigger>(&trigger))
    return addingSeconds(after, interval->timeInterval);
  if (const auto* calendar = std::get_if<CalendarTrigger>(&trigger))
    return nextDateMatching(calendar->dateComponents, after);
  return std::nullopt;
}

UserNotificationCenter::UserNotificationCenter(std::unique_ptr<NotificationStore> store,
                                               std::shared_ptr<NotificationDisplay> display)
    : store_(std::move(store)), display_(std::move(display)) {}

std::shared_ptr<UserNotificationCenter> UserNotificationCenter::currentNotificationCenter() {
  return installed.shared();
}

std::shared_ptr<UserNotificationCenter> UserNotificationCenter::installedNotificationCenter() {
  return installed.current();
}

// Arming starts here and not in the constructor, because weak_from_this is empty until a
// shared_ptr owns the centre. This first pass also fires stored requests that fell due while the
// program was not running. A null centre only replaces the installed one.
void UserNotificationCenter::setCurrentNotificationCenter(std::shared_ptr<UserNotificationCenter> center) {
  installed.set(center);
  if (!center) return;
  // The centre holds the display, so a handler that held the centre strongly would form a cycle
  // and neither would be freed.
  std::weak_ptr<UserNotificationCenter> weakCenter = center;
  center->display_->setResponseHandler(
      [weakCenter](const std::string& identifier, const std::string& action, const std::optional<std::string>& text) {
        if (auto self = weakCenter.lock()) self->receiveResponse(identifier, action, text);
      });
  center->scheduleArming();
}

void UserNotificationCenter::setDelegate(std::weak_ptr<UserNotificationCenterDelegate> delegate) {
  std::vector<NotificationResponse> waiting;
  std::shared_ptr<UserNotificationCenterDelegate> held;
  {
    std::lock_guard lock(mutex_);
    delegate_ = std::move(delegate);
    held = delegate_.lock();
    // Taking the queue in the same lock that sets the delegate means each waiting answer is handed
    // over once. With a null or expired delegate the answers stay queued.
    if (held) waiting = std::exchange(responsesWithoutDelegate_, {});
  }
  // Called without the lock, in order of arrival, so the delegate may call the centre from here.
  for (const auto& response : waiting) held->didReceiveNotificationResponse(response, [] {});
}

void UserNotificationCenter::setNotificationCategories(const std::vector<NotificationCategory>& categories) {
  std::lock_guard lock(mutex_);
  // The store logs a write that fails; like the platform's, these calls answer nothing.
  std::ignore = store_->setCategories(categories);
}

std::vector<NotificationCategory> UserNotificationCenter::notificationCategories() {
  std::lock_guard lock(mutex_);
  return store_->categories();
}

NotificationStoreResult UserNotificationCenter::addNotificationRequest(const NotificationRequest& request) {
  return addNotificationRequests({request});
}

NotificationStoreResult UserNotificationCenter::addNotificationRequests(
    const std::vector<NotificationRequest>& requests) {
  {
    std::lock_guard lock(mutex_);
    // One reading of the clock serves the whole batch, so two requests with equal intervals get
    // the same date.
    const auto now = mainRunLoop().date();
    const auto stored = store_->inTransaction([&]() -> NotificationStoreResult {
      for (const auto& request : requests) {
        auto next = firstFireDate(request.trigger, now);
        if (!next && !std::holds_alternative<LocationTrigger>(request.trigger))
          log("Notifications: %@ has no date to fire at; it stays pending and does not fire", request.identifier);
        PendingNotification entry{request, next ? std::optional(secondsSince1970(*next)) : std::nullopt};
        TWK_TRY(store_->putPending(entry));
      }
      return {};
    });
    if (!stored) return stored;
  }
  // Reached only when the batch was stored, and after the block above, since scheduleArming locks
  // mutex_ itself.
  scheduleArming();
  return {};
}

std::vector<NotificationRequest> UserNotificationCenter::pendingNotificationRequests() {
  std::lock_guard lock(mutex_);
  std::vector<NotificationRequest> requests;
  for (auto& entry : store_->pending()) requests.push_back(std::move(entry.request));
  return requests;
}

std::vector<DeliveredNotification> UserNotificationCenter::deliveredNotifications() {
  std::lock_guard lock(mutex_);
  return store_->delivered();
}

void UserNotificationCenter::removePendingNotificationRequests(const std::vector<std::string>& identifiers) {
  {
    std::lock_guard lock(mutex_);
    std::ignore = store_->removePending(identifiers);  // logged by the store
  }
  // The running timer may belong to a removed request; the new pass replaces it with one for the
  // earliest date left.
  scheduleArming();
}

void UserNotificationCenter::removeAllPendingNotificationRequests() {
  {
    std::lock_guard lock(mutex_);
    std::ignore = store_->removeAllPending();  // logged by the store
  }
  scheduleArming();
}

void UserNotificationCenter::removeDeliveredNotifications(const std::vector<std::string>& identifiers) {
  {
    std::lock_guard lock(mutex_);
    std::ignore = store_->removeDelivered(identifiers);  // logged by the store
  }
  // The task holds the display and not the centre, so the notifications are withdrawn even if the
  // centre is gone by then. It is posted whether or not the store accepted the removal.
  mainRunLoop().post([display = display_, identifiers] {
    for (const auto& identifier : identifiers) display->withdraw(identifier);
  });
}

// Collects the identifiers first because the display withdraws notifications by identifier.
void UserNotificationCenter::removeAllDeliveredNotifications() {
  std::vector<std::string> identifiers;
  {
    std::lock_guard lock(mutex_);
    for (const auto& notification : store_->delivered()) identifiers.push_back(notification.request.identifier);
  }
  removeDeliveredNotifications(identifiers);
}

long UserNotificationCenter::badgeNumber() {
  std::lock_guard lock(mutex_);
  const auto kept = store_->setting(kBadgeKey);
  if (!kept) return 0;
  char* end = nullptr;
  const long number = std::strtol(kept->c_str(), &end, 10);
  // Text that is not wholly a number counts as no badge: "12" gives 12, while "12x" stops at the x
  // and gives 0.
  return *end == '\0' ? number : 0;
}

void UserNotificationCenter::setBadgeNumber(long number) {
  std::lock_guard lock(mutex_);
  if (!store_->setSetting(kBadgeKey, std::to_string(number)))
    log("Notifications: the badge number %d could not be kept", static_cast<int>(number));
}

NotificationSettings UserNotificationCenter::notificationSettings() {
  const auto answer = PermissionStore::current()->answer(PermissionStore::kNotifications);
  NotificationSettings settings;
  if (!answer) return settings;
  const bool granted = *answer;
  settings.authorizationStatus = granted ? AuthorizationStatus::Authorized : AuthorizationStatus::Denied;
  settings.notificationCenterSetting = granted ? NotificationSetting::Enabled : NotificationSetting::Disabled;
  settings.badgeSetting = settings.notificationCenterSetting;
  return settings;
}

void UserNotificationCenter::requestAuthorization(std::function<void(bool granted)> answer) {
  std::weak_ptr<UserNotificationCenter> weakSelf = weak_from_this();
  mainRunLoop().post([weakSelf, answer = std::move(answer)]() mutable {
    auto self = weakSelf.lock();
    if (!self) return;
    if (auto remembered = self->notificationSettings().authorizationStatus;
        remembered != AuthorizationStatus::NotDetermined) {
      answer(remembered == AuthorizationStatus::Authorized);
      return;
    }
    // Requests made while the question is open share its answer.
    self->waitingForAuthorization_.push_back(std::move(answer));
    if (self->waitingForAuthorization_.size() > 1) return;
    self->display_->requestAuthorization([weakSelf](bool granted) {
      auto self = weakSelf.lock();
      if (!self) return;
      // The answer holds for this run even where the store cannot keep it.
      PermissionStore::current()->remember(PermissionStore::kNotifications, granted);
      auto waiting = std::move(self->waitingForAuthorization_);
      self->waitingForAuthorization_.clear();
      for (auto& answer : waiting) answer(granted);
    });
  });
}

std::optional<SystemTime> UserNotificationCenter::nextFireDate() {
  std::lock_guard lock(mutex_);
  const auto earliest = store_->earliestFireDate();
  return earliest ? std::optional(dateOfSeconds(*earliest)) : std::nullopt;
}

bool UserNotificationCenter::keepsNotificationsAfterTheRun() {
  std::lock_guard lock(mutex_);
  return store_->outlastsTheRun();
}

void UserNotificationCenter::scheduleArming() {
  std::weak_ptr<UserNotificationCenter> weakSelf = weak_from_this();
  if (weakSelf.expired()) return;  // not shared yet: the installer arms it
  {
    std::lock_guard lock(mutex_);
    // Several changes in a row share one pass: adding ten requests one by one before the run loop
    // gets to work posts a single task.
    if (armingPosted_) return;
    armingPosted_ = true;
  }
  mainRunLoop().post([weakSelf] {
    if (auto self = weakSelf.lock()) self->armTriggers();
  });
}

void UserNotificationCenter::updateLocation(double latitude, double longitude) {
  std::vector<NotificationRequest> fired;
  {
    std::lock_guard lock(mutex_);
    const auto now = mainRunLoop().date();
    std::map<std::string, bool> inside;
    std::ignore = store_->inTransaction([&]() -> NotificationStoreResult {  // logged by the store
      for (const auto& entry : store_->pendingWithoutDate()) {
        const auto* trigger = std::get_if<LocationTrigger>(&entry.request.trigger);
        if (!trigger) continue;
        const auto& region = trigger->region;
        const bool isInside = distanceInMetres(latitude, longitude, region.latitude, region.longitude) <= region.radius;
        const auto& identifier = entry.request.identifier;
        inside[identifier] = isInside;
        // A region added since the last position starts from where the device was then.
        std::optional<bool> wasInside;
        if (auto before = insideRegion_.find(identifier); before != insideRegion_.end()) {
          wasInside = before->second;
        } else if (lastPosition_) {
          wasInside = distanceInMetres(lastPosition_->first, lastPosition_->second, region.latitude,
                                       region.longitude) <= region.radius;
        }
        if (!wasInside || *wasInside == isInside) continue;
        if (!(isInside ? region.notifyOnEntry : region.notifyOnExit)) continue;
        if (!trigger->repeats) TWK_TRY(store_->removePending({identifier}));
        TWK_TRY(store_->putDelivered({now, entry.request}));
        fired.push_back(entry.request);
      }
      return {};
    });
    insideRegion_ = std::move(inside);
    lastPosition_ = std::pair(latitude, longitude);
  }
  for (const auto& request : fired) present(request);
}

void UserNotificationCenter::setLocationSource(std::weak_ptr<LocationSource> source) {
  locationSource_ = std::move(source);
  // Lets the new source be started by the next arming pass, even if the former one was already
  // running.
  locationSourceStarted_ = false;
  scheduleArming();
}

void UserNotificationCenter::startLocationSourceWhenNeeded() {
  auto source = locationSource_.lock();
  if (!source || locationSourceStarted_) return;
  {
    std::lock_guard lock(mutex_);
    const auto pending = store_->pendingWithoutDate();
    if (std::none_of(pending.begin(), pending.end(), [](const PendingNotification& entry) {
          return std::holds_alternative<LocationTrigger>(entry.request.trigger);
        }))
      return;
  }
  locationSourceStarted_ = true;
  std::weak_ptr<UserNotificationCenter> weakSelf = weak_from_this();
  source->start(
      [weakSelf](double latitude, double longitude) {
        if (auto self = weakSelf.lock()) self->updateLocation(latitude, longitude);
      },
      [weakSelf](LocationSource::Question question, LocationSource::Answer answer) {
        if (auto self = weakSelf.lock()) self->askOnceForLocation(std::move(question), std::move(answer));
      });
}

void UserNotificationCenter::askOnceForLocation(LocationSource::Question question, LocationSource::Answer answer) {
  if (auto remembered = PermissionStore::current()->answer(PermissionStore::kLocation)) {
    answer(*remembered);
    return;
  }
  question([answer = std::move(answer)](bool granted) {
    // The answer holds for this run even where the store cannot keep it.
    PermissionStore::current()->remember(PermissionStore::kLocation, granted);
    answer(granted);
  });
}

void UserNotificationCenter::armTriggers() {
  {
    std::lock_guard lock(mutex_);
    armingPosted_ = false;
  }
  startLocationSourceWhenNeeded();
  fireDue();
  if (timer_) mainRunLoop().cancel(*timer_);
  timer_.reset();
  const auto next = nextFireDate();
  if (!next) return;
  double delay = std::chrono::duration<double>(*next - mainRunLoop().date()).count();
  // Still due after firing: the store could not record it; try again later, not at once.
  if (delay <= kFireTolerance) delay = kRetrySeconds;
  delay = std::min(delay, kLongestTimerSeconds);
  std::weak_ptr<UserNotificationCenter> weakSelf = weak_from_this();
  timer_ = mainRunLoop().postDelayed(delay, [weakSelf] {
    auto self = weakSelf.lock();
    if (!self) return;
    self->timer_.reset();
    self->armTriggers();
  });
}

void UserNotificationCenter::fireDue() {
  std::vector<NotificationRequest> fired;
  {
    std::lock_guard lock(mutex_);
    const auto now = mainRunLoop().date();
    const double nowSeconds = secondsSince1970(now);
    std::ignore = store_->inTransaction([&]() -> NotificationStoreResult {  // logged by the store
      for (auto& entry : store_->pendingDueBy(nowSeconds + kFireTolerance)) {
        const auto& request = entry.request;
        if (triggerRepeats(request.trigger)) {
          auto next = repeatDate(request.trigger, dateOfSeconds(*entry.nextFireDate), now);
          TWK_TRY(store_->putPending({request, next ? std::optional(secondsSince1970(*next)) : std::nullopt}));
        } else {
          TWK_TRY(store_->removePending({request.identifier}));
        }
        TWK_TRY(store_->putDelivered({now, request}));
        fired.push_back(request);
      }
      return {};
    });
  }
  for (const auto& request : fired) present(request);
}

// Locks mutex_ through notificationCategories, so callers must not hold it.
std::optional<NotificationCategory> UserNotificationCenter::categoryNamed(const std::string& identifier) {
  for (auto& category : notificationCategories()) {
    if (category.identifier == identifier) return category;
  }
  return std::nullopt;
}

void UserNotificationCenter::applyBadgeNumber(long number) {
  // Kept here too: `tanwick deliver` runs without an application, and the next run's icon
  // starts from the kept number.
  setBadgeNumber(number);
  if (auto application = Application::shared()) application->setApplicationIconBadgeNumber(number);
}

void UserNotificationCenter::present(const NotificationRequest& request) {
  const bool authorized = notificationSettings().authorizationStatus == AuthorizationStatus::Authorized;
  const auto category = categoryNamed(request.content.categoryIdentifier);
  std::weak_ptr<UserNotificationCenter> weakSelf = weak_from_this();
  auto show = [weakSelf, display = display_, request, authorized,
               actions = category ? category->actions : std::vector<NotificationAction>{}](unsigned options) {
    if (!authorized) return;
    if ((options & NotificationPresentationOptionBadge) && request.content.badge) {
      if (auto self = weakSelf.lock()) self->applyBadgeNumber(*request.content.badge);
    }
    if (!(options & NotificationPresentationOptionAlert)) return;
    display->show(request, actions, (options & NotificationPresentationOptionSound) != 0);
  };
  std::shared_ptr<UserNotificationCenterDelegate> delegate;
  {
    std::lock_guard lock(mutex_);
    delegate = delegate_.lock();
  }
  if (!delegate) {
    show(NotificationPresentationOptionAlert | NotificationPresentationOptionSound |
         NotificationPresentationOptionBadge);
    return;
  }
  delegate->willPresentNotification(
      request, [show](unsigned options) { mainRunLoop().post([show, options] { show(options); }); });
}

// Accepts an answer only for a notification in the delivered list and then removes it, so a second
// answer to the same one is normally logged and dropped.
void UserNotificationCenter::receiveResponse(const std::string& identifier, const std::string& actionIdentifier,
                                             const std::optional<std::string>& userText) {
  std::optional<NotificationRequest> request;
  std::shared_ptr<UserNotificationCenterDelegate> delegate;
  {
    std::lock_guard lock(mutex_);
    for (auto& notification : store_->delivered()) {
      if (notification.request.identifier == identifier) request = std::move(notification.request);
    }
    // A shown notification that was answered has left the desktop.
    if (request) (void)store_->removeDelivered({identifier});
    delegate = delegate_.lock();
    // Queued under the same lock that read the delegate. Were the lock released between the two,
    // setDelegate could empty the queue just before this answer went in, and it would wait for
    // another delegate.
    if (request && !delegate) responsesWithoutDelegate_.push_back({*request, actionIdentifier, userText});
  }
  if (!request) {
    log("Notifications: an answer came for %@, which is not delivered", identifier);
    return;
  }
  if (delegate) delegate->didReceiveNotificationResponse({*request, actionIdentifier, userText}, [] {});
}

}  // namespace twk

#pragma once
// The notification centre's value types: content, triggers, actions and categories of
// local notifications, as the centre stores, fires and shows them.
#include "platform/foundation/json.hpp"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace twk {

using SystemTime = std::chrono::system_clock::time_point;

// Calendar fields that a calendar trigger matches; an absent field matches any value.
// Weekdays count Sunday as 1.
struct DateComponents {
  std::optional<std::int64_t> year = {};
  std::optional<std::int64_t> month = {};
  std::optional<std::int64_t> day = {};
  std::optional<std::int64_t> hour = {};
  std::optional<std::int64_t> minute = {};
  std::optional<std::int64_t> second = {};
  std::optional<std::int64_t> weekday = {};
  std::optional<std::int64_t> weekdayOrdinal = {};
  std::optional<std::int64_t> weekOfYear = {};
  std::optional<std::int64_t> weekOfMonth = {};
  std::optional<std::int64_t> quarter = {};
  // An Olson name; empty means the process time zone.
  std::string timeZone = {};
  bool operator==(const DateComponents&) const = default;
};

// Calendar unit masks, as the page's platform numbers them.
enum CalendarUnit : unsigned {
  CalendarUnitYear = 4,
  CalendarUnitMonth = 8,
  CalendarUnitDay = 16,
  CalendarUnitHour = 32,
  CalendarUnitMinute = 64,
  CalendarUnitSecond = 128,
  CalendarUnitWeekday = 512,
};

struct CalendarTrigger {
  DateComponents dateComponents;
  bool repeats = false;
  bool operator==(const CalendarTrigger&) const = default;
};

struct TimeIntervalTrigger {
  double timeInterval = 0;
  bool repeats = false;
  bool operator==(const TimeIntervalTrigger&) const = default;
};

struct CircularRegion {
  double latitude = 0;
  double longitude = 0;
  double radius = 0;
  std::string identifier;
  bool notifyOnEntry = false;
  bool notifyOnExit = false;
  bool operator==(const CircularRegion&) const = default;
};

struct LocationTrigger {
  CircularRegion region;
  bool repeats = false;
  bool operator==(const LocationTrigger&) const = default;
};

using NotificationTrigger = std::variant<CalendarTrigger, TimeIntervalTrigger, LocationTrigger>;

bool triggerRepeats(const NotificationTrigger& trigger);

struct NotificationSound {
  // True: the desktop's default sound; false: the named file.
  bool isDefault = false;
  std::string name;
  bool operator==(const NotificationSound&) const = default;
};

struct NotificationAttachment {
  std::string identifier;
  std::string path;
  bool operator==(const NotificationAttachment&) const = default;
};

enum NotificationActionOptions : unsigned {
  NotificationActionOptionAuthenticationRequired = 1,
  NotificationActionOptionDestructive = 2,
  NotificationActionOptionForeground = 4,
};

struct NotificationAction {
  std::string identifier;
  std::string title;
  unsigned options = 0;
  // A text-input action asks for a line of text with its own send button.
  bool textInput = false;
  std::string textInputButtonTitle = {};
  std::string textInputPlaceholder = {};
  bool operator==(const NotificationAction&) const = default;
};

inline constexpr unsigned NotificationCategoryOptionCustomDismissAction = 1;

struct NotificationCategory {
  std::string identifier;
  std::vector<NotificationAction> actions;
  unsigned options = 0;
  bool operator==(const NotificationCategory&) const = default;
};

struct NotificationContent {
  std::string title;
  std::string subtitle;
  std::string body;
  std::optional<NotificationSound> sound;
  std::optional<std::int32_t> badge;
  std::vector<NotificationAttachment> attachments;
  std::string categoryIdentifier;
  Json userInfo = Json::object();
  bool operator==(const NotificationContent&) const = default;
};

struct NotificationRequest {
  std::string identifier;
  NotificationContent content;
  NotificationTrigger trigger;
  bool operator==(const NotificationRequest&) const = default;
};

struct DeliveredNotification {
  SystemTime date;
  NotificationRequest request;
};

// Presentation options a delegate answers for a notification shown while the application runs.
enum NotificationPresentationOptions : unsigned {
  NotificationPresentationOptionBadge = 1,
  NotificationPresentationOptionSound = 2,
  NotificationPresentationOptionAlert = 4,
};

inline constexpr const char* NotificationDefaultActionIdentifier = "twk.notification.default";
inline constexpr const char* NotificationDismissActionIdentifier = "twk.notification.dismiss";

struct NotificationResponse {
  NotificationRequest request;
  // The picked action's identifier, or the default or dismiss identifier.
  std::string actionIdentifier;
  // The typed text of a text-input action.
  std::optional<std::string> userText;
};

enum class AuthorizationStatus { NotDetermined = 0, Denied = 1, Authorized = 2 };
enum class NotificationSetting { NotSupported = 0, Disabled = 1, Enabled = 2 };

struct NotificationSettings {
  AuthorizationStatus authorizationStatus = AuthorizationStatus::NotDetermined;
  NotificationSetting notificationCenterSetting = NotificationSetting::NotSupported;
  NotificationSetting badgeSetting = NotificationSetting::NotSupported;
};

// Stored forms of requests and categories.
Json encodeRequest(const NotificationRequest& request);
std::optional<NotificationRequest> decodeRequest(const Json& json);
Json encodeCategory(const NotificationCategory& category);
std::optional<NotificationCategory> decodeCategory(const Json& json);

}  // namespace twk

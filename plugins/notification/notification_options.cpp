#include "plugins/notification/notification_options.hpp"

#include "platform/foundation/base64.hpp"
#include "platform/foundation/bundle.hpp"
#include "platform/foundation/c_locale.hpp"
#include "platform/foundation/container.hpp"
#include "platform/foundation/log.hpp"
#include "platform/notifications/notification_calendar.hpp"
#include "platform/notifications/notification_dates.hpp"
#include "plugins/file/file_plugin_road.hpp"
#include "plugins/notification/notification_files.hpp"

#include <cmath>
#include <filesystem>
#include <limits>

namespace {

constexpr const char* kGeneralCategory = "GENERAL";
constexpr const char* kUpdatedAtKey = "updatedAt";
// The shortest one-shot delay: the single-precision value of 0.01.
constexpr double kShortestInterval = static_cast<double>(0.01f);
constexpr double kShortestRepeatInterval = 60;
// Longer intervals (up to an infinite one, which no store can keep) wait this long: no
// clock tells them apart.
constexpr double kLongestInterval = 60.0 * 60 * 24 * 365 * 10000;
// The page counts Monday as 1, the calendar Sunday.
constexpr std::int64_t kWeekdayOfPageWeekday[] = {0, 2, 3, 4, 5, 6, 7, 1};

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// The search goes on behind the inserted text, so a replacement that contains `from` is not
// replaced again. `from` must not be empty, or the loop would not end.
std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// Gives null for anything but an object, so a nested lookup in a malformed `trigger` acts like a
// missing key. A key that holds JSON null gives a pointer to that null, not a null pointer.
const Json* member(const Json& dictionary, const char* key) {
  if (!dictionary.is_object()) return nullptr;
  auto it = dictionary.find(key);
  return it == dictionary.end() ? nullptr : &*it;
}

// A number, a boolean or a numeric string read by its value; anything else reads as 0.
double numberOf(const Json* value) {
  if (!value) return 0;
  if (value->is_number()) return value->get<double>();
  if (value->is_boolean()) return value->get<bool>() ? 1 : 0;
  if (value->is_string()) {
    const auto& text = value->get_ref<const std::string&>();
    char* end = nullptr;
    const double number = twk::strtodInCLocale(text.c_str(), &end);  // "1.5" under any locale
    return end != text.c_str() && std::isfinite(number) ? number : 0;
  }
  return 0;
}

// Integers are converted without a detour through `double`, which cannot hold ids above 2^53
// exactly: 9007199254740993 would become 9007199254740992. Values too large for the target are
// limited to its range, so 4294967296 read as 32 bits gives 2147483647.
template <typename Integer>
Integer integerOf(const Json* value) {
  if (value && value->is_number_integer()) {
    if (value->is_number_unsigned()) {
      return static_cast<Integer>(
          std::min<std::uint64_t>(value->get<std::uint64_t>(), std::numeric_limits<Integer>::max()));
    }
    const auto n = value->get<std::int64_t>();
    return static_cast<Integer>(
        std::clamp<std::int64_t>(n, std::numeric_limits<Integer>::min(), std::numeric_limits<Integer>::max()));
  }
  // Fractions and text are cut towards zero: 7.9 and "7.9" both give 7, -7.9 gives -7.
  const double number = std::trunc(numberOf(value));
  if (std::isnan(number)) return 0;
  // Out-of-range values saturate instead of wrapping into another notification's id.
  if (number >= static_cast<double>(std::numeric_limits<Integer>::max())) return std::numeric_limits<Integer>::max();
  // Both limits are tested before the cast, because casting a `double` outside the integer's range
  // is undefined behaviour.
  if (number <= static_cast<double>(std::numeric_limits<Integer>::min())) return std::numeric_limits<Integer>::min();
  return static_cast<Integer>(number);
}

// Numbers and numeric text are true when not zero, without truncation, so 0.5 is true. A missing
// value is false, and so is text that is no number.
bool boolOf(const Json* value) { return value && (value->is_boolean() ? value->get<bool>() : numberOf(value) != 0); }

// Nothing is converted: a number given as a title reads as empty text.
std::string stringOf(const Json* value) { return value && value->is_string() ? value->get<std::string>() : ""; }

std::string bundleDirectory() {
  auto bundle = twk::Bundle::mainBundle();
  return bundle ? bundle->bundlePath() : std::string();
}

}  // namespace

RMDNotificationOptions::RMDNotificationOptions(Json dict, TwkfileResolver twkfileResolver)
    : dict_(std::move(dict)), twkfileResolver_(std::move(twkfileResolver)) {}

// Without an id this is 0, so notifications sent without one share the identifier "0".
std::int64_t RMDNotificationOptions::id() const { return integerOf<std::int64_t>(member(dict_, "id")); }

// Made from the number, not from the page's text, so 7 and "007" name the same notification.
std::string RMDNotificationOptions::identifier() const { return std::to_string(id()); }

std::string RMDNotificationOptions::title() const { return stringOf(member(dict_, "title")); }

// The second line of the title. For "Tea\nGreen\nHot" the breaks are at 3 and 9, so 5 characters
// from position 4 give "Green"; further lines are ignored here.
std::string RMDNotificationOptions::subtitle() const {
  const auto whole = title();
  const auto first = whole.find('\n');
  if (first == std::string::npos) return "";
  const auto second = whole.find('\n', first + 1);
  return whole.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
}

std::string RMDNotificationOptions::text() const { return stringOf(member(dict_, "text")); }

// None and 0 are different results: a missing or null badge gives no value, while a badge of 0 is
// passed on as a number.
std::optional<std::int32_t> RMDNotificationOptions::badge() const {
  const auto* value = member(dict_, "badge");
  if (!value || value->is_null()) return std::nullopt;
  return integerOf<std::int32_t>(value);
}

bool RMDNotificationOptions::silent() const { return boolOf(member(dict_, "silent")); }

std::int32_t RMDNotificationOptions::priority() const { return integerOf<std::int32_t>(member(dict_, "priority")); }

std::string RMDNotificationOptions::categoryId() const {
  auto group = stringOf(member(dict_, "actionGroupId"));
  return group.empty() ? kGeneralCategory : group;
}

std::optional<twk::NotificationSound> RMDNotificationOptions::sound() const {
  const auto* value = member(dict_, "sound");
  if (!value || value->is_null()) return std::nullopt;
  if (value->is_boolean() || value->is_number()) {
    if (!boolOf(value)) return std::nullopt;
    return twk::NotificationSound{true, ""};
  }
  const auto name = stringOf(value);
  // A name that leads out of the bundle plays nothing, as a missing file does.
  std::optional<std::string> file;
  if (startsWith(name, "file:/")) file = bundleRelativeName(replaceAll(name, "file:/", "www"));
  if (startsWith(name, "res:")) file = bundleRelativeName(std::filesystem::path(name).filename().string());
  if (file) return twk::NotificationSound{false, *file};
  // A name with neither prefix names no file the desktop could play.
  return std::nullopt;
}

std::optional<std::string> RMDNotificationOptions::pathFromBase64(const std::string& attachment) const {
  const auto withoutPrefix = replaceAll(attachment, "base64:", "");
  const auto separator = withoutPrefix.find("//");
  if (separator == std::string::npos) {
    twk::log("File not found: %@", attachment);
    return std::nullopt;
  }
  const auto name = withoutPrefix.substr(0, separator);
  // The name comes from the page: it may only name a file directly in the temporary folder
  // (a NUL would end the name the file is written under before the name the path keeps).
  if (name.empty() || name == "." || name == ".." ||
      name.find_first_of(std::string_view("/\0", 2)) != std::string::npos) {
    twk::log("File not found: %@", name);
    return std::nullopt;
  }
  const auto data = withoutPrefix.substr(separator + 2);
  auto container = twk::Container::current();
  const std::string path = (container ? container->temporaryDirectory() : std::string()) + name;
  std::optional<std::string> written;
  if (auto bytes = twk::base64Decode(data))
    written = writeTemporaryFile(name, std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  if (!written) {
    twk::log("File not found: %@", path);
    return std::nullopt;
  }
  return written;
}

std::optional<std::string> RMDNotificationOptions::pathForAttachment(const std::string& attachment) const {
  std::string path;
  if (startsWith(attachment, "file:///")) {
    path = replaceAll(attachment, "file://", "");
  } else if (startsWith(attachment, "res:")) {
    const auto name = attachment == "res://icon" ? std::string("res://AppIcon60x60@3x.png") : attachment;
    path = bundleDirectory() + replaceAll(name, "res:/", "");
  } else if (startsWith(attachment, "file://")) {
    path = bundleDirectory() + replaceAll(attachment, "file:/", "/www");
  } else if (startsWith(attachment, "base64:")) {
    return pathFromBase64(attachment);
  } else if (twk::fileURLForm(attachment) == twk::FileURLForm::Twkfile) {
    auto resolved = twkfileResolver_ ? twkfileResolver_(attachment) : std::nullopt;
    path = resolved.value_or(attachment);
  } else {
    path = attachment;
  }
  // Only the bundle and the container are the application's to show.
  auto confined = applicationFileAt(path);
  if (!confined) twk::log("File not found: %@", path);
  return confined;
}

// An element that is not text or has no file is left out, and the others are still used. The
// page's own text is stored beside the path found for it.
std::vector<twk::NotificationAttachment> RMDNotificationOptions::attachments() const {
  std::vector<twk::NotificationAttachment> list;
  const auto* value = member(dict_, "attachments");
  if (!value || !value->is_array()) return list;
  for (const auto& element : *value) {
    if (!element.is_string()) continue;
    const auto& attachment = element.get_ref<const std::string&>();
    if (auto path = pathForAttachment(attachment)) list.push_back({attachment, *path});
  }
  return list;
}

// Builds the buttons and text inputs in the page's order. Entries that are not objects, lack an id
// or have an unknown type are dropped one by one, so a bad entry does not cost the others.
std::vector<twk::NotificationAction> RMDNotificationOptions::actions() const {
  std::vector<twk::NotificationAction> list;
  const auto* value = member(dict_, "actions");
  if (!value || !value->is_array()) return list;
  for (const auto& action : *value) {
    if (!action.is_object()) continue;
    // The three flags are independent bits and may be combined.
    unsigned options = 0;
    if (boolOf(member(action, "needsAuth"))) options |= twk::NotificationActionOptionAuthenticationRequired;
    if (stringOf(member(action, "ui")) == "decline") options |= twk::NotificationActionOptionDestructive;
    if (boolOf(member(action, "launch"))) options |= twk::NotificationActionOptionForeground;
    const auto type = stringOf(member(action, "type"));
    twk::NotificationAction built{stringOf(member(action, "id")), stringOf(member(action, "title")), options};
    // An action without an identifier could never be answered.
    if (built.identifier.empty()) continue;
    if (type == "input") {
      built.textInput = true;
      built.textInputButtonTitle = stringOf(member(action, "submitTitle"));
      // A text input needs a label for its send button, so this one stands in when the page gives
      // none.
      if (built.textInputButtonTitle.empty()) built.textInputButtonTitle = "Submit";
      built.textInputPlaceholder = stringOf(member(action, "emptyText"));
    } else if (!type.empty() && type != "button") {
      twk::log("Unknown action type: %@", type);
      continue;
    }
    list.push_back(std::move(built));
  }
  return list;
}

// Gives a copy of the value. A key that holds null gives a JSON null and not an empty optional,
// which is why `isRepeating` tests for both.
std::optional<Json> RMDNotificationOptions::valueForTriggerOption(const std::string& key) const {
  const auto* trigger = member(dict_, "trigger");
  const auto* value = trigger ? member(*trigger, key.c_str()) : nullptr;
  if (!value) return std::nullopt;
  return *value;
}

twk::SystemTime RMDNotificationOptions::triggerDate() const {
  const auto at = valueForTriggerOption("at");
  const double milliseconds = at ? numberOf(&*at) : 0;
  return twk::dateOfSeconds(milliseconds / 1000);
}

// Numbers count whatever their value: an `every` of 0 still repeats, and `repeatingTrigger` raises
// it to 60 seconds. An empty object or array does not repeat.
bool RMDNotificationOptions::isRepeating() const {
  const auto every = valueForTriggerOption("every");
  if (!every || every->is_null()) return false;
  if (every->is_string() || every->is_object() || every->is_array()) return !every->empty();
  return true;
}

// Months, quarters and years are fixed lengths, not calendar steps: one month is 30.438 days, or
// 2629843.2 seconds. An unknown or missing unit gives 0, which the callers then raise to their own
// minimum.
double RMDNotificationOptions::convertTicksToSeconds(double ticks, const std::string& unit) {
  if (unit == "second") return ticks;
  if (unit == "minute") return ticks * 60;
  if (unit == "hour") return ticks * 60 * 60;
  if (unit == "day") return ticks * 60 * 60 * 24;
  if (unit == "week") return ticks * 60 * 60 * 24 * 7;
  if (unit == "month") return ticks * 60 * 60 * 24 * 30.438;
  if (unit == "quarter") return ticks * 60 * 60 * 24 * 91.313;
  if (unit == "year") return ticks * 60 * 60 * 24 * 365;
  return 0;
}

double RMDNotificationOptions::timeInterval() const {
  const auto in = valueForTriggerOption("in");
  const auto unit = valueForTriggerOption("unit");
  const double seconds = convertTicksToSeconds(in ? numberOf(&*in) : 0, unit ? stringOf(&*unit) : "");
  // NaN, as anything below the shortest, waits the shortest delay.
  if (!(seconds >= kShortestInterval)) return kShortestInterval;
  return std::min(seconds, kLongestInterval);
}

// Picks the date parts that must match, which are those smaller than the period. With "hour" only
// minute and second are kept, so a date at 14:25:10 recurs at 25:10 of each hour.
unsigned RMDNotificationOptions::repeatInterval() const {
  const auto every = valueForTriggerOption("every");
  const std::string unit = every ? stringOf(&*every) : "";
  using namespace twk;
  constexpr unsigned time = CalendarUnitHour | CalendarUnitMinute | CalendarUnitSecond;
  if (unit == "minute") return CalendarUnitSecond;
  if (unit == "hour") return CalendarUnitMinute | CalendarUnitSecond;
  if (unit == "day") return time;
  if (unit == "week") return CalendarUnitWeekday | time;
  if (unit == "month") return CalendarUnitDay | time;
  if (unit == "year") return CalendarUnitMonth | CalendarUnitDay | time;
  // Keeps the full date; a one-shot `at` without `every` ends here, so it matches a single moment.
  return CalendarUnitYear | CalendarUnitMonth | CalendarUnitDay | time;
}

twk::DateComponents RMDNotificationOptions::customDateComponents() const {
  twk::DateComponents components;
  components.second = 0;
  const auto every = valueForTriggerOption("every");
  if (!every || !every->is_object()) return components;
  for (const auto& [key, value] : every->items()) {
    const auto number = integerOf<std::int64_t>(&value);
    if (key == "minute")
      components.minute = number;
    else if (key == "hour")
      components.hour = number;
    else if (key == "day")
      components.day = number;
    else if (key == "weekday") {
      if (number < 0 || number > 7) {
        twk::log("Unknown weekday: %@", value);
        continue;
      }
      // 0 names a weekday no day has: such a trigger never fires.
      components.weekday = kWeekdayOfPageWeekday[number];
    } else if (key == "weekdayOrdinal")
      components.weekdayOrdinal = number;
    else if (key == "week")
      components.weekOfYear = number;
    else if (key == "weekOfMonth")
      components.weekOfMonth = number;
    else if (key == "month")
      components.month = number;
    else if (key == "quarter")
      components.quarter = number;
    else if (key == "year")
      components.year = number;
  }
  components.timeZone = twk::processTimeZoneName();
  return components;
}

twk::NotificationTrigger RMDNotificationOptions::triggerWithDateMatchingComponents(bool repeats) const {
  auto components = twk::componentsOfDate(triggerDate(), repeatInterval());
  // Fixed now: a later run under another zone still fires at this zone's wall time.
  components.timeZone = twk::processTimeZoneName();
  return twk::CalendarTrigger{std::move(components), repeats};
}

twk::NotificationTrigger RMDNotificationOptions::triggerWithRegion() const {
  const auto center = valueForTriggerOption("center");
  const auto radius = valueForTriggerOption("radius");
  const auto single = valueForTriggerOption("single");
  const auto onEntry = valueForTriggerOption("notifyOnEntry");
  const auto onExit = valueForTriggerOption("notifyOnExit");
  twk::CircularRegion region;
  // Latitude comes first, then longitude. With fewer than two elements the coordinates stay as the
  // region was created.
  if (center && center->is_array() && center->size() >= 2) {
    region.latitude = numberOf(&(*center)[0]);
    region.longitude = numberOf(&(*center)[1]);
  }
  region.radius = radius ? numberOf(&*radius) : 0;
  // The region carries the notification's own identifier, which ties the two together.
  region.identifier = identifier();
  // Entry and exit are both off unless the page asks for them.
  region.notifyOnEntry = onEntry && boolOf(&*onEntry);
  region.notifyOnExit = onExit && boolOf(&*onExit);
  // Repeats unless `single` is true, the reverse of the other triggers, which fire once by
  // default.
  return twk::LocationTrigger{region, !(single && boolOf(&*single))};
}

// `at` wins over `in` when both are given.
twk::NotificationTrigger RMDNotificationOptions::nonRepeatingTrigger() const {
  if (valueForTriggerOption("at")) return triggerWithDateMatchingComponents(false);
  return twk::TimeIntervalTrigger{timeInterval(), false};
}

twk::NotificationTrigger RMDNotificationOptions::repeatingTrigger() const {
  const auto every = *valueForTriggerOption("every");
  if (every.is_string()) return triggerWithDateMatchingComponents(true);
  if (every.is_object()) return twk::CalendarTrigger{customDateComponents(), true};
  const auto unit = valueForTriggerOption("unit");
  double seconds = convertTicksToSeconds(numberOf(&every), unit ? stringOf(&*unit) : "");
  // Also catches a negative or NaN interval.
  if (!(seconds >= kShortestRepeatInterval)) {
    twk::log("time interval must be at least 60 sec if repeating");
    seconds = kShortestRepeatInterval;
  }
  seconds = std::min(seconds, kLongestInterval);
  return twk::TimeIntervalTrigger{seconds, true};
}

// Only "location" changes the path. Any other type, or none, is logged when it is not "calendar"
// and then treated as calendar, so a notification without a trigger still fires.
twk::NotificationTrigger RMDNotificationOptions::trigger() const {
  const auto type = valueForTriggerOption("type");
  const std::string typeName = type ? stringOf(&*type) : "";
  if (typeName == "location") return triggerWithRegion();
  if (typeName != "calendar") {
    if (type && type->is_string())
      twk::log("Unknown type: %@", typeName);
    else
      twk::log("Unknown type: %@", type ? type->dump() : std::string("(null)"));
  }
  return isRepeating() ? repeatingTrigger() : nonRepeatingTrigger();
}

// Gives the options back as the page sent them. The mark is removed from a copy, so this object
// keeps it.
Json RMDNotificationOptions::userInfo() const {
  if (!dict_.is_object() || !dict_.contains(kUpdatedAtKey)) return dict_;
  Json copy = dict_;
  copy.erase(kUpdatedAtKey);
  return copy;
}

#include "plugins/notification/notification_center_queries.hpp"

#include "plugins/notification/notification_content.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace {

constexpr const char* kGeneralCategory = "GENERAL";

bool contains(const std::vector<std::int64_t>& ids, std::int64_t id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The number a text spells in decimal (sign, digits, fraction, exponent), and nothing for
// any other text: no blanks, no hexadecimal, no "inf" or "nan".
std::optional<double> numberSpelledBy(const std::string& text) {
  constexpr std::string_view kNumberCharacters = "0123456789+-.eE";
  if (text.empty() || text.find_first_not_of(kNumberCharacters) != std::string::npos) return std::nullopt;
  char* end = nullptr;
  const double number = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || !std::isfinite(number)) return std::nullopt;
  return number;
}

}  // namespace

// Wraps the value in an options object so that it is read by the same rules as a stored id: 7, "7"
// and 7.9 all give 7, and text that is no number gives 0.
std::int64_t RMDNotificationCenterQueries::notificationId(const Json& id) {
  return RMDNotificationOptions(Json{{"id", id}}).id();
}

std::optional<std::int64_t> RMDNotificationCenterQueries::wantedNotificationId(const Json& id) {
  if (id.is_number_integer()) return notificationId(id);
  std::optional<double> number;
  if (id.is_number_float()) number = id.get<double>();
  if (id.is_string()) number = numberSpelledBy(id.get_ref<const std::string&>());
  // A fraction's text form is no stored id's, nor is its value.
  if (!number || !std::isfinite(*number) || std::trunc(*number) != *number) return std::nullopt;
  return notificationId(*number);
}

void RMDNotificationCenterQueries::registerGeneralNotificationCategory() {
  center_->setNotificationCategories({{kGeneralCategory, {}, twk::NotificationCategoryOptionCustomDismissAction}});
}

// Setting categories replaces the whole set, so the present one is read, changed and written back.
// A category with the same identifier is removed first, which keeps identifiers unique.
void RMDNotificationCenterQueries::addNotificationCategory(const std::optional<twk::NotificationCategory>& category) {
  if (!category) return;
  auto categories = center_->notificationCategories();
  auto same = std::find_if(categories.begin(), categories.end(),
                           [&](const auto& c) { return c.identifier == category->identifier; });
  if (same != categories.end()) categories.erase(same);
  categories.push_back(*category);
  center_->setNotificationCategories(categories);
}

// Each list is left out only for the opposite type: 1 skips the delivered, 2 skips the pending.
// Other values, `RMDNotificationTypeUnknown` included, give both lists.
std::vector<twk::NotificationRequest> RMDNotificationCenterQueries::getNotificationsByType(unsigned type) {
  std::vector<twk::NotificationRequest> list;
  if (type != RMDNotificationTypeTriggered) list = center_->pendingNotificationRequests();
  if (type != RMDNotificationTypeScheduled) {
    for (auto& delivered : center_->deliveredNotifications()) list.push_back(std::move(delivered.request));
  }
  return list;
}

// A repeating notification that is pending and delivered gives its id twice for type 0; duplicates
// are kept.
std::vector<Json> RMDNotificationCenterQueries::getNotificationIdsByType(unsigned type) {
  std::vector<Json> ids;
  for (const auto& request : getNotificationsByType(type)) ids.emplace_back(optionsOfRequest(request).id());
  return ids;
}

std::optional<twk::NotificationRequest> RMDNotificationCenterQueries::getNotificationWithId(const Json& id) {
  const auto wantedId = wantedNotificationId(id);
  if (!wantedId) return std::nullopt;
  const auto wanted = std::to_string(*wantedId);
  for (auto& request : getNotificationsByType(RMDNotificationTypeAll)) {
    if (optionsOfRequest(request).identifier() == wanted) return std::move(request);
  }
  return std::nullopt;
}

RMDNotificationType RMDNotificationCenterQueries::getTypeOfNotificationWithId(const Json& id) {
  const auto wanted = wantedNotificationId(id);
  if (!wanted) return RMDNotificationTypeUnknown;
  auto has = [&](unsigned type) {
    for (const auto& candidate : getNotificationIdsByType(type)) {
      if (candidate.get<std::int64_t>() == *wanted) return true;
    }
    return false;
  };
  if (has(RMDNotificationTypeTriggered)) return RMDNotificationTypeTriggered;
  if (has(RMDNotificationTypeScheduled)) return RMDNotificationTypeScheduled;
  return RMDNotificationTypeUnknown;
}

std::vector<Json> RMDNotificationCenterQueries::getNotificationOptionsByType(unsigned type) {
  std::vector<Json> list;
  for (const auto& request : getNotificationsByType(type)) list.push_back(optionsOfRequest(request).userInfo());
  return list;
}

std::vector<Json> RMDNotificationCenterQueries::getNotificationOptionsById(const Json& ids) {
  std::vector<std::int64_t> wanted;
  if (ids.is_array()) {
    for (const auto& id : ids) {
      if (auto number = wantedNotificationId(id)) wanted.push_back(*number);
    }
  }
  std::vector<Json> list;
  for (const auto& request : getNotificationsByType(RMDNotificationTypeAll)) {
    const auto options = optionsOfRequest(request);
    if (contains(wanted, options.id())) list.push_back(options.userInfo());
  }
  return list;
}

// Touches the delivered list only, so a repeating notification stays scheduled.
void RMDNotificationCenterQueries::clearNotification(const twk::NotificationRequest& request) {
  center_->removeDeliveredNotifications({request.identifier});
}

void RMDNotificationCenterQueries::clearAllNotifications() { center_->removeAllDeliveredNotifications(); }

// Works on both lists, because a repeating notification may be in each of them.
void RMDNotificationCenterQueries::cancelNotification(const twk::NotificationRequest& request) {
  center_->removeDeliveredNotifications({request.identifier});
  center_->removePendingNotificationRequests({request.identifier});
}

void RMDNotificationCenterQueries::cancelAllNotifications() {
  center_->removeAllPendingNotificationRequests();
  center_->removeAllDeliveredNotifications();
}

/*
 * Answers the page's questions about stored notifications and changes what the notification centre
 * holds. Nothing is cached: lists are read from the centre at the time of the call, and ids and
 * options come from the user info stored with a request. The lookups are built on
 * `getNotificationsByType`, so its order, pending before delivered, decides which match is found
 * first.
 */
#include "plugins/notification/notification_center_queries.hpp"

#include "plugins/notification/notification_content.hpp"

#include <algorithm>

namespace {

constexpr const char* kGeneralCategory = "GENERAL";

bool contains(const std::vector<std::int64_t>& ids, std::int64_t id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

// Wraps the value in an options object so that it is read by the same rules as a stored id: 7, "7"
// and 7.9 all give 7, and text that is no number gives 0.
std::int64_t RMDNotificationCenterQueries::notificationId(const Json& id) {
  return RMDNotificationOptions(Json{{"id", id}}).id();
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
  const auto wanted = std::to_string(notificationId(id));
  for (auto& request : getNotificationsByType(RMDNotificationTypeAll)) {
    if (optionsOfRequest(request).identifier() == wanted) return std::move(request);
  }
  return std::nullopt;
}

// Triggered is tested first, so a repeating notification that is in both lists counts as
// triggered. Both sides are compared as numbers, after the page's id was converted.
RMDNotificationType RMDNotificationCenterQueries::getTypeOfNotificationWithId(const Json& id) {
  const auto wanted = notificationId(id);
  auto has = [&](unsigned type) {
    for (const auto& candidate : getNotificationIdsByType(type)) {
      if (candidate.get<std::int64_t>() == wanted) return true;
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

// An argument that is not an array leaves `wanted` empty and gives an empty list.
std::vector<Json> RMDNotificationCenterQueries::getNotificationOptionsById(const Json& ids) {
  std::vector<std::int64_t> wanted;
  if (ids.is_array()) {
    for (const auto& id : ids) wanted.push_back(notificationId(id));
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

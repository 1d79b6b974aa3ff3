/*
 * Turns the page's options into the content, request and category the notification centre takes,
 * and reads them back from stored requests. The options travel whole in the content's user info,
 * which is what the functions on requests rely on.
 */
#include "plugins/notification/notification_content.hpp"

#include <algorithm>

namespace {
constexpr const char* kUpdatedAtKey = "updatedAt";
}

// Reads most fields once, here; `request` and `category` later combine them with values derived
// from `options_`.
RMDNotificationContent::RMDNotificationContent(const Json& options,
                                               RMDNotificationOptions::TwkfileResolver twkfileResolver)
    : options_(options, std::move(twkfileResolver)) {
  content_.userInfo = options;
  content_.title = options_.title();
  content_.subtitle = options_.subtitle();
  content_.body = options_.text();
  content_.sound = options_.sound();
  content_.badge = options_.badge();
  content_.attachments = options_.attachments();
  content_.categoryIdentifier = options_.categoryId();
}

twk::NotificationRequest RMDNotificationContent::request() const {
  return {options_.identifier(), content_, options_.trigger()};
}

// Uses the same identifier as the content, so that the content's category can be matched to these
// actions.
std::optional<twk::NotificationCategory> RMDNotificationContent::category() const {
  auto actions = options_.actions();
  if (actions.empty()) return std::nullopt;
  return twk::NotificationCategory{content_.categoryIdentifier, std::move(actions),
                                   twk::NotificationCategoryOptionCustomDismissAction};
}

RMDNotificationOptions optionsOfRequest(const twk::NotificationRequest& request) {
  return RMDNotificationOptions(request.content.userInfo);
}

// Only the presence of the key counts, not its value.
bool wasUpdated(const twk::NotificationRequest& request) {
  return request.content.userInfo.is_object() && request.content.userInfo.contains(kUpdatedAtKey);
}

std::optional<std::string> encodeToJSON(const twk::NotificationRequest& request) {
  Json info = request.content.userInfo;
  if (!info.is_object()) return std::nullopt;
  info.erase(kUpdatedAtKey);
  // Checked after the mark is gone, so options that held nothing else give none rather than `{}`.
  if (info.empty()) return std::nullopt;
  auto text = twk_JSONStringPretty(info);
  if (!text) return std::nullopt;
  // Removes only layout: a line break inside a JSON string is written as an escape, so a title of
  // two lines keeps its text.
  text->erase(std::remove(text->begin(), text->end(), '\n'), text->end());
  return text;
}

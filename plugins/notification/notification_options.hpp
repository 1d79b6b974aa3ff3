#pragma once
// One local notification as the page describes it: a wrapper around the options
// dictionary that derives, on every call, each value the notification needs (ids,
// texts, sound, attachments, actions, category, trigger, stored user information).
// Nothing is cached, so options rebuilt from a stored notification derive the same values.
#include "platform/foundation/json.hpp"
#include "platform/notifications/notification_types.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class RMDNotificationOptions {
 public:
  // Gives the file path of a twkfile URL, or nothing when it names none.
  using TwkfileResolver = std::function<std::optional<std::string>(const std::string& url)>;

  explicit RMDNotificationOptions(Json dict, TwkfileResolver twkfileResolver = {});

  const Json& dict() const { return dict_; }
  void setDict(Json dict) { dict_ = std::move(dict); }

  // "id" as an integer (fractions dropped, numeric strings read by their number); 0 when absent.
  std::int64_t id() const;
  // The decimal text of `id`.
  std::string identifier() const;
  std::string title() const;
  // The second line of the title, or empty.
  std::string subtitle() const;
  std::string text() const;
  std::optional<std::int32_t> badge() const;
  bool silent() const;
  std::int32_t priority() const;
  std::string categoryId() const;
  std::optional<twk::NotificationSound> sound() const;
  std::vector<twk::NotificationAttachment> attachments() const;
  std::vector<twk::NotificationAction> actions() const;
  twk::NotificationTrigger trigger() const;
  // The dictionary without "updatedAt".
  Json userInfo() const;

  std::optional<Json> valueForTriggerOption(const std::string& key) const;
  twk::SystemTime triggerDate() const;
  bool isRepeating() const;
  // "in" in seconds, at least 0.01.
  double timeInterval() const;
  // The calendar units a string "every" matches (CalendarUnit masks).
  unsigned repeatInterval() const;
  twk::DateComponents customDateComponents() const;

  static double convertTicksToSeconds(double ticks, const std::string& unit);

 private:
  twk::NotificationTrigger nonRepeatingTrigger() const;
  twk::NotificationTrigger repeatingTrigger() const;
  twk::NotificationTrigger triggerWithDateMatchingComponents(bool repeats) const;
  twk::NotificationTrigger triggerWithRegion() const;
  std::optional<std::string> pathForAttachment(const std::string& attachment) const;
  std::optional<std::string> pathFromBase64(const std::string& attachment) const;

  Json dict_;
  TwkfileResolver twkfileResolver_;
};

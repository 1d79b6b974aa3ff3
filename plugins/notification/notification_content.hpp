#pragma once
// A notification's content, request and category as made from the page's options, and
// the operations on stored requests that give their options back as the page sent them.
#include "plugins/notification/notification_options.hpp"

#include <optional>
#include <string>

class RMDNotificationContent {
 public:
  // Deriving the attachments may write a temporary file (base64 attachments).
  explicit RMDNotificationContent(const Json& options, RMDNotificationOptions::TwkfileResolver twkfileResolver = {});

  const twk::NotificationContent& content() const { return content_; }
  const RMDNotificationOptions& options() const { return options_; }
  // A new request; the trigger is derived again on every call.
  twk::NotificationRequest request() const;
  // The category of the options' actions; none without actions.
  std::optional<twk::NotificationCategory> category() const;

 private:
  RMDNotificationOptions options_;
  twk::NotificationContent content_;
};

// The options stored with a request.
RMDNotificationOptions optionsOfRequest(const twk::NotificationRequest& request);
// Whether an update stored its mark with the request.
bool wasUpdated(const twk::NotificationRequest& request);
// The stored options without the update mark as one line of JSON; none when nothing is left.
std::optional<std::string> encodeToJSON(const twk::NotificationRequest& request);

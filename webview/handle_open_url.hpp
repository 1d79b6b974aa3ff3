#pragma once
// Passes URLs the application is asked to open to the page's global function
// `handleOpenURL`, holding the latest one back until the first page has loaded.
#include "host/plugin.hpp"
#include "platform/foundation/url.hpp"

#include <optional>
#include <string>
#include <string_view>

class TWKHandleOpenURL : public TWKPlugin {
 public:
  TWKHandleOpenURL();

  void pluginInitialize() override;

  // The notification's object is the opened URL.
  void applicationLaunchedWithUrl(const twk::Notification& notification);
  void applicationPageDidLoad(const twk::Notification& notification);
  // Delivers the URL to the page; before the first page load it waits instead.
  void processOpenUrl(const twk::Url& url, bool pageLoaded);

  // The statement that hands `absoluteURL` to the page once the page is ready.
  static std::string deliveryStatement(std::string_view absoluteURL);

  // The URL waiting for the first page load; only the latest one is kept.
  const std::optional<twk::Url>& url() const { return url_; }
  void setUrl(std::optional<twk::Url> url) { url_ = std::move(url); }
  bool pageLoaded() const { return pageLoaded_; }
  void setPageLoaded(bool loaded) { pageLoaded_ = loaded; }

 private:
  std::optional<twk::Url> url_;
  bool pageLoaded_ = false;
};

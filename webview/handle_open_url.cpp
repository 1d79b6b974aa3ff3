#include "webview/handle_open_url.hpp"

#include "host/notifications.hpp"

#include <cstdio>

namespace {

// The URL goes into a double-quoted script string. A parsed URL never carries a quote,
// backslash or control character, but opened URLs come from other applications, so
// those are escaped and nothing can end the string early; every other byte, and so
// every ordinary URL, passes unchanged.
std::string escapedForDoubleQuotes(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      escaped += '\\';
      escaped += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7f) {
      char code[8];
      std::snprintf(code, sizeof code, "\\u%04x", c);
      escaped += code;
    } else {
      escaped += static_cast<char>(c);
    }
  }
  return escaped;
}

}  // namespace

TWKHandleOpenURL::TWKHandleOpenURL() : TWKPlugin("TWKHandleOpenURL") {}

void TWKHandleOpenURL::pluginInitialize() {
  observe(TWKPluginHandleOpenURLNotification, nullptr,
          [this](const twk::Notification& notification) { applicationLaunchedWithUrl(notification); });
  observe(TWKPageDidLoadNotification, nullptr,
          [this](const twk::Notification& notification) { applicationPageDidLoad(notification); });
}

void TWKHandleOpenURL::applicationLaunchedWithUrl(const twk::Notification& notification) {
  const auto* opened = std::any_cast<twk::Url>(&notification.object);
  if (!opened) return;
  url_ = *opened;
  if (pageLoaded_) {
    processOpenUrl(*url_, true);
    url_.reset();
  }
}

void TWKHandleOpenURL::applicationPageDidLoad(const twk::Notification&) {
  pageLoaded_ = true;
  if (url_) {
    processOpenUrl(*url_, true);
    url_.reset();
  }
}

void TWKHandleOpenURL::processOpenUrl(const twk::Url& url, bool pageLoaded) {
  if (!pageLoaded) {
    url_ = url;
    return;
  }
  if (auto engine = webViewEngine()) engine->evaluateJavaScript(deliveryStatement(url.absoluteString()), nullptr);
}

std::string TWKHandleOpenURL::deliveryStatement(std::string_view absoluteURL) {
  return "document.addEventListener('deviceready',function(){if (typeof handleOpenURL === 'function') { "
         "handleOpenURL(\"" +
         escapedForDoubleQuotes(absoluteURL) + "\");}});";
}

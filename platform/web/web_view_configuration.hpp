#pragma once
// Everything a web view is created with. Copied into the web view at creation; the
// user content controller and the process pool are shared, not copied.
#include "platform/web/url_scheme_handler.hpp"
#include "platform/web/user_content_controller.hpp"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace twk {

class WebView;

// Web views created with one pool share their web content processes (and, with
// WebKitGTK, one web context with its scheme registrations).
class ProcessPool {};

// Settings a web view applies while it lives.
struct WebPreferences {
  double minimumFontSize = 0;
  bool operator==(const WebPreferences&) const = default;
};

// Media types whose playback must start from a user gesture (a bit set).
enum class AudiovisualMediaTypes : unsigned { None = 0, Audio = 1, Video = 2, All = 3 };

struct WebViewConfiguration {
  std::shared_ptr<ProcessPool> processPool = std::make_shared<ProcessPool>();
  std::shared_ptr<UserContentController> userContentController = std::make_shared<UserContentController>();
  WebPreferences preferences;
  // A desktop web view plays video in the page, as every desktop browser does; only a
  // phone's holds it for full screen.
  bool allowsInlineMediaPlayback = true;
  AudiovisualMediaTypes mediaTypesRequiringUserActionForPlayback = AudiovisualMediaTypes::All;
  // Added to the standard user agent, after one space.
  std::string applicationNameForUserAgent;
  // The page's console messages and uncaught errors are written to the program's log.
  bool logsConsoleMessages = true;
  // The web view offers its developer tools (the inspector, from the context menu).
  bool developerExtrasEnabled = false;
  // Set by the backend on the configuration it offers for a new window: the web view
  // whose page asked for it. A new web view must be created with this configuration.
  std::weak_ptr<WebView> relatedWebView;

  // False, and nothing changes, when the scheme is one the web view handles itself or
  // already has a handler.
  bool setURLSchemeHandler(std::shared_ptr<URLSchemeHandler> handler, const std::string& scheme);
  std::shared_ptr<URLSchemeHandler> urlSchemeHandlerForURLScheme(const std::string& scheme) const;
  const std::map<std::string, std::shared_ptr<URLSchemeHandler>>& urlSchemeHandlers() const { return schemeHandlers_; }

 private:
  std::map<std::string, std::shared_ptr<URLSchemeHandler>> schemeHandlers_;
};

}  // namespace twk

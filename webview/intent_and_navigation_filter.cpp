#include "webview/intent_and_navigation_filter.hpp"

#include "host/view_controller.hpp"
#include "platform/foundation/log.hpp"
#include "platform/ui/ui_backend.hpp"
#include "webview/file_url_confinement.hpp"

TWKIntentAndNavigationFilter::TWKIntentAndNavigationFilter() : TWKPlugin("TWKIntentAndNavigationFilter") {}

void TWKIntentAndNavigationFilter::pluginInitialize() {
  // Without a host nothing is parsed, and both whitelists stay unset.
  if (auto host = viewController()) host->parseSettingsWithParser(*this);
}

void TWKIntentAndNavigationFilter::parserDidStartDocument(twk::XMLParser&) {
  // Pages of the bundle and of the application scheme stay navigable whatever the
  // configuration says.
  allowNavigations_ = {"file://"};
  auto host = viewController();
  if (host && host->appScheme()) allowNavigations_.push_back(*host->appScheme() + "://");
  // Both lists start afresh, so parsing again replaces earlier entries instead of adding to them.
  allowIntents_.clear();
}

void TWKIntentAndNavigationFilter::didStartElement(twk::XMLParser&, const std::string& elementName,
                                                   const Attributes& attributes) {
  // An element without `href` has no entry to add; skipping it keeps the others.
  const auto href = attributes.find("href");
  if (href == attributes.end()) return;
  if (elementName == "allow-navigation") {
    allowNavigations_.push_back(href->second);
  } else if (elementName == "allow-intent") {
    // Other elements that happen to have an `href` match neither name and add nothing.
    allowIntents_.push_back(href->second);
  }
}

void TWKIntentAndNavigationFilter::parserDidEndDocument(twk::XMLParser&) {
  // Until this has run for the first time, filterUrl has no whitelists to ask and refuses
  // everything except about:blank.
  allowIntentsWhitelist_.emplace(allowIntents_);
  allowNavigationsWhitelist_.emplace(allowNavigations_);
}

TWKIntentAndNavigationFilterValue TWKIntentAndNavigationFilter::filterUrl(const twk::Url& url) const {
  // The empty document is where the engine's own literal pages (the message that the
  // start page is missing) are shown, and a frame's srcdoc is its parent's own text;
  // neither leads anywhere.
  if (url.absoluteString() == "about:blank" || url.absoluteString() == "about:srcdoc") {
    return TWKIntentAndNavigationFilterValueNavigationAllowed;
  }
  // The machine's own files are the application's pages only inside its web folder,
  // where they lead once links are followed; no entry makes the others navigable.
  if (url.isFileURL() && !isInWebFolder(url)) return TWKIntentAndNavigationFilterValueNoneAllowed;
  return filterUrl(url, allowIntentsWhitelist_ ? &*allowIntentsWhitelist_ : nullptr,
                   allowNavigationsWhitelist_ ? &*allowNavigationsWhitelist_ : nullptr);
}

// A null whitelist allows nothing. Navigation is tested first, so a URL on both lists loads in the
// web view and is not sent to another application.
TWKIntentAndNavigationFilterValue TWKIntentAndNavigationFilter::filterUrl(const twk::Url& url,
                                                                          const TWKWhitelist* intentsWhitelist,
                                                                          const TWKWhitelist* navigationsWhitelist) {
  const bool navigationAllowed = navigationsWhitelist && navigationsWhitelist->URLIsAllowed(url, false);
  const bool intentAllowed = intentsWhitelist && intentsWhitelist->URLIsAllowed(url, false);
  if (navigationAllowed) return TWKIntentAndNavigationFilterValueNavigationAllowed;
  if (intentAllowed) return TWKIntentAndNavigationFilterValueIntentAllowed;
  return TWKIntentAndNavigationFilterValueNoneAllowed;
}

bool TWKIntentAndNavigationFilter::isInWebFolder(const twk::Url& fileURL) const {
  auto host = viewController();
  if (!host) return false;
  const auto www = host->pathForBundleResource(host->wwwFolderName(), "", "");
  return www && twk::fileURLIsInside(fileURL, *www);
}

// For any other navigation type, a URL allowed only as an intent is neither loaded nor opened
// elsewhere.
bool TWKIntentAndNavigationFilter::shouldOpenURLRequest(const twk::URLRequest&, TWKNavigationType navigationType) {
  return navigationType == TWKNavigationType::LinkActivated || navigationType == TWKNavigationType::Other;
}

// Returns true when the web view may go on and load the request, false when it must not. Opening
// the URL in another application also returns false, since the page itself stays.
bool TWKIntentAndNavigationFilter::shouldOverrideLoadWithRequest(const twk::URLRequest& request,
                                                                 TWKNavigationType navigationType,
                                                                 TWKIntentAndNavigationFilterValue filterValue) {
  const std::string& urlText = request.url.absoluteString();
  switch (filterValue) {
    case TWKIntentAndNavigationFilterValueNavigationAllowed: return true;
    case TWKIntentAndNavigationFilterValueIntentAllowed:
      // The web view stays where it is; another application shows the URL.
      if (shouldOpenURLRequest(request, navigationType)) twk::uiBackend().openExternalURL(request.url, nullptr);
      return false;
    case TWKIntentAndNavigationFilterValueNoneAllowed:
      twk::log("ERROR Internal navigation rejected - <allow-navigation> not set for url='%@'", urlText);
      // Only a followed link could have been meant for another application, so other refusals log
      // just the first message.
      if (navigationType == TWKNavigationType::LinkActivated) {
        twk::log("ERROR External navigation rejected - <allow-intent> not set for url='%@'", urlText);
      }
      return false;
  }
  // Reached only by a value outside the three cases, which is refused as well.
  return false;
}

// Classifies the URL with this plug-in's own whitelists; the longer overload lets a caller supply
// the verdict.
bool TWKIntentAndNavigationFilter::shouldOverrideLoadWithRequest(const twk::URLRequest& request,
                                                                 TWKNavigationType navigationType) {
  return shouldOverrideLoadWithRequest(request, navigationType, filterUrl(request.url));
}

#pragma once
// Decides every navigation of the web view: navigate when an `allow-navigation` entry
// of config.xml covers the URL, hand it to the system when an `allow-intent` entry does,
// refuse it otherwise. The machine's files are navigable only inside the web folder.
#include "host/plugin.hpp"
#include "platform/foundation/xml_parser.hpp"
#include "webview/navigation_hook.hpp"
#include "webview/whitelist.hpp"

#include <optional>
#include <string>
#include <vector>

enum TWKIntentAndNavigationFilterValue : int {
  TWKIntentAndNavigationFilterValueIntentAllowed = 0,
  TWKIntentAndNavigationFilterValueNavigationAllowed = 1,
  TWKIntentAndNavigationFilterValueNoneAllowed = 2,
};

class TWKIntentAndNavigationFilter : public TWKPlugin, public TWKNavigationHook, public twk::XMLParserDelegate {
 public:
  TWKIntentAndNavigationFilter();

  // Reads config.xml again, through the host, for the two lists; they exist when this returns.
  void pluginInitialize() override;

  // The lists start with the built-in entries ("file://", and the application scheme
  // when the host has one) and become allow-lists when the document ends. A document
  // that never ends (a parse error) leaves both allow-lists absent: nothing is allowed.
  void parserDidStartDocument(twk::XMLParser& parser) override;
  void didStartElement(twk::XMLParser& parser, const std::string& elementName, const Attributes& attributes) override;
  void parserDidEndDocument(twk::XMLParser& parser) override;

  TWKIntentAndNavigationFilterValue filterUrl(const twk::Url& url) const;
  // An absent list allows nothing.
  static TWKIntentAndNavigationFilterValue filterUrl(const twk::Url& url, const TWKWhitelist* intentsWhitelist,
                                                     const TWKWhitelist* navigationsWhitelist);
  // Only a followed link and navigations of the "other" kind may open another application.
  static bool shouldOpenURLRequest(const twk::URLRequest& request, TWKNavigationType navigationType);
  static bool shouldOverrideLoadWithRequest(const twk::URLRequest& request, TWKNavigationType navigationType,
                                            TWKIntentAndNavigationFilterValue filterValue);
  bool shouldOverrideLoadWithRequest(const twk::URLRequest& request, TWKNavigationType navigationType) override;

  const std::vector<std::string>& allowNavigations() const { return allowNavigations_; }
  void setAllowNavigations(std::vector<std::string> entries) { allowNavigations_ = std::move(entries); }
  const std::vector<std::string>& allowIntents() const { return allowIntents_; }
  void setAllowIntents(std::vector<std::string> entries) { allowIntents_ = std::move(entries); }
  const std::optional<TWKWhitelist>& allowNavigationsWhitelist() const { return allowNavigationsWhitelist_; }
  void setAllowNavigationsWhitelist(std::optional<TWKWhitelist> list) { allowNavigationsWhitelist_ = std::move(list); }
  const std::optional<TWKWhitelist>& allowIntentsWhitelist() const { return allowIntentsWhitelist_; }
  void setAllowIntentsWhitelist(std::optional<TWKWhitelist> list) { allowIntentsWhitelist_ = std::move(list); }

 private:
  bool isInWebFolder(const twk::Url& fileURL) const;

  std::vector<std::string> allowNavigations_;
  std::vector<std::string> allowIntents_;
  std::optional<TWKWhitelist> allowNavigationsWhitelist_;
  std::optional<TWKWhitelist> allowIntentsWhitelist_;
};

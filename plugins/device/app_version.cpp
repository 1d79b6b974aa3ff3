/*
 * Each action reads one text from the main bundle's Info.plist through infoText() and passes it to
 * answer(), which sends the single result. Only the version number has a second key to try. A
 * missing text is still answered with an OK status, so the page's success callback has to cope
 * with null.
 */
#include "plugins/device/app_version.hpp"

#include "platform/foundation/bundle.hpp"
#include "platform/foundation/log.hpp"

namespace {

// Having no main bundle and having no such key look the same to the caller: both give nullopt.
std::optional<std::string> infoText(const char* key) {
  auto bundle = twk::Bundle::mainBundle();
  return bundle ? bundle->stringForInfoDictionaryKey(key) : std::nullopt;
}

}  // namespace

AppVersion::AppVersion() : TWKPlugin("AppVersion") {}

const TWKActionTable& AppVersion::actions() const {
  // Built on the first call and shared by all instances, which is why it holds member pointers and
  // no object.
  static const auto table = TWKActionTable::of<AppVersion>({
      {"getAppName", &AppVersion::getAppName},
      {"getPackageName", &AppVersion::getPackageName},
      {"getVersionNumber", &AppVersion::getVersionNumber},
      {"getVersionCode", &AppVersion::getVersionCode},
  });
  return table;
}

void AppVersion::answer(const TWKInvokedUrlCommand& command, const std::optional<std::string>& text) {
  auto delegate = commandDelegate();
  if (!delegate) return;
  auto message = text ? std::optional<Json>(*text) : std::nullopt;
  delegate->sendPluginResult(std::make_shared<TWKPluginResult>(TWKCommandStatusOK, std::move(message)),
                             command.callbackId());
}

void AppVersion::getAppName(const TWKInvokedUrlCommand& command) { answer(command, infoText("CFBundleDisplayName")); }

void AppVersion::getPackageName(const TWKInvokedUrlCommand& command) {
  answer(command, infoText("CFBundleIdentifier"));
}

void AppVersion::getVersionNumber(const TWKInvokedUrlCommand& command) {
  auto version = infoText("CFBundleShortVersionString");
  if (!version) {
    twk::log("CFBundleShortVersionString was nil, attempting CFBundleVersion");
    // With only CFBundleVersion set to 42, the page gets "42" and one line is logged.
    version = infoText("CFBundleVersion");
    if (!version) twk::log("CFBundleVersion was also nil, giving up");
  }
  answer(command, version);
}

void AppVersion::getVersionCode(const TWKInvokedUrlCommand& command) { answer(command, infoText("CFBundleVersion")); }

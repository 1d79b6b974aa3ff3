#include "app/application_home.hpp"

#include "platform/foundation/container.hpp"

std::string applicationIdentifier(const twk::Bundle& bundle) {
  return bundle.bundleIdentifier().value_or(std::filesystem::path(bundle.bundlePath()).filename().string());
}

std::string applicationHome(const twk::Bundle& bundle, const std::optional<std::string>& dataDirectory) {
  return dataDirectory.value_or(twk::Container::defaultHomeForBundleIdentifier(applicationIdentifier(bundle)));
}

std::filesystem::path notificationStoreFile(const std::string& home) {
  return std::filesystem::path(home) / "Library" / "Notifications" / "notifications.db";
}

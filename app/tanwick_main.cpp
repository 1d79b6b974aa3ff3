#include "app/tanwick_main.hpp"

#include "app/app_delegate.hpp"
#include "app/application_home.hpp"
#include "app/class_table.hpp"
#include "app/create_plugin_command.hpp"
#include "app/file_service.hpp"
#include "app/notification_service.hpp"
#include "app/plugin_modules.hpp"
#include "platform/foundation/bundle.hpp"
#include "platform/foundation/container.hpp"
#include "platform/foundation/log.hpp"
#include "platform/foundation/permission_store.hpp"
#include "platform/foundation/user_defaults.hpp"
#include "platform/notifications/notification_types.hpp"
#include "platform/ui/application.hpp"
#include "platform/ui/application_main.hpp"

#include <filesystem>

namespace {

constexpr const char* kUsage =
    "usage: tanwick run DIR [--data-dir D] [--open URL] [--notification ID [--notification-action A] "
    "[--notification-text T]] [URL]";

// Returns a pointer into the caller's options, so the parser has a single place to store any
// value; null marks an unknown flag.
std::optional<std::string>* flagValue(TanwickRunOptions& options, const std::string& flag) {
  if (flag == "--data-dir") return &options.dataDirectory;
  if (flag == "--open") return &options.openURL;
  if (flag == "--notification") return &options.notification;
  if (flag == "--notification-action") return &options.notificationAction;
  if (flag == "--notification-text") return &options.notificationText;
  return nullptr;
}

}  // namespace

std::optional<TanwickRunOptions> parseTanwickArguments(const std::vector<std::string>& arguments, std::string& error) {
  if (arguments.size() < 2 || arguments[0] != "run") {
    error = kUsage;
    return std::nullopt;
  }
  TanwickRunOptions options;
  options.bundleDirectory = arguments[1];
  for (size_t i = 2; i < arguments.size(); i += 2) {
    // A launcher entry hands its URL as the last word, and none when started without one.
    if (i + 1 == arguments.size() && arguments[i].rfind("--", 0) != 0 && !options.openURL) {
      options.openURL = arguments[i];
      break;
    }
    auto* value = flagValue(options, arguments[i]);
    if (i + 1 >= arguments.size() || !value) {
      error = kUsage;
      return std::nullopt;
    }
    *value = arguments[i + 1];
  }
  if (!options.notification && (options.notificationAction || options.notificationText)) {
    error = kUsage;
    return std::nullopt;
  }
  return options;
}

std::shared_ptr<twk::Container> openApplicationData(const std::string& bundleDirectory,
                                                    const std::optional<std::string>& dataDirectory) {
  auto bundle = twk::Bundle::bundleWithPath(bundleDirectory);
  if (!bundle) {
    twk::log("The application bundle %@ is not a folder.", bundleDirectory);
    return nullptr;
  }
  if (!std::filesystem::exists(std::filesystem::path(bundle->bundlePath()) / "Info.plist"))
    twk::log("The application bundle %@ has no Info.plist; it runs with an empty information dictionary.",
             bundle->bundlePath());
  twk::Bundle::setMainBundle(bundle);

  const std::string identifier = applicationIdentifier(*bundle);
  const std::string home = applicationHome(*bundle, dataDirectory);
  auto container = twk::Container::openAt(home);
  if (!container) return nullptr;
  twk::Container::setCurrent(container);
  connectFileService(*container, *bundle);
  // The application's stores stay with its data: under the data folder when one is
  // given, else in the folder that holds the default containers.
  twk::UserDefaults::setApplicationIdentifier(identifier);
  twk::UserDefaults::setDataRoot(dataDirectory
                                     ? std::filesystem::path(container->homeDirectory())
                                     : std::filesystem::path(container->homeDirectory()).parent_path().parent_path());
  // The person's answers stay where no page reaches them: outside the container.
  twk::PermissionStore::setCurrent(std::make_shared<twk::PermissionStore>(
      dataDirectory ? twk::PermissionStore::fileBesideDataFolder(container->homeDirectory())
                    : twk::PermissionStore::fileForDefaultContainer(container->homeDirectory())));

  openNotificationCenter(*container);
  return container;
}

int tanwickMain(int argc, const char* const* argv, std::shared_ptr<twk::UIBackend> backend) {
  if (argc > 1 && std::string(argv[1]) == "create-plugin") return tanwickCreatePlugin({argv + 2, argv + argc});
  std::string error;
  auto options = parseTanwickArguments(std::vector<std::string>(argv + std::min(argc, 1), argv + argc), error);
  if (!options) {
    twk::log("%@", error);
    return 2;
  }
  auto container = openApplicationData(options->bundleDirectory, options->dataDirectory);
  if (!container) return 1;
  registerTanwickClasses();
  loadApplicationPluginModules(*twk::Bundle::mainBundle(), *container, TWKPluginClassTable::shared());

  // The application launches with the URL in its launch options and is then asked to open it.
  Json launchOptions = Json::object();
  if (options->openURL) {
    if (auto url = twk::Url::parse(*options->openURL)) {
      launchOptions[twk::UIApplicationLaunchOptionsURLKey] = url->absoluteString();
    } else {
      twk::log("The URL to open is not a URL: %@", *options->openURL);
    }
  }
  if (options->notification) {
    Json response{{"identifier", *options->notification},
                  {"actionIdentifier", options->notificationAction.value_or(twk::NotificationDefaultActionIdentifier)}};
    if (options->notificationText) response["userText"] = *options->notificationText;
    launchOptions[twk::UIApplicationLaunchOptionsLocalNotificationKey] = std::move(response);
  }
  return twk::applicationMain(std::move(backend), std::make_shared<AppDelegate>(), launchOptions);
}

// A page's notification options, sent through `schedule` as a page sends them: every
// notification acknowledged is pending and reads back from the store as the request its
// options derive (and its options derive it again), every value derived holds together,
// and each trigger fires later than the moment it was scheduled (a repeating one later
// again after that). The input is the JSON text of one options dictionary or of a list
// of them.
#include "host/testing/test_host.hpp"
#include "platform/foundation/permission_store.hpp"
#include "platform/headless/headless_notification_display.hpp"
#include "platform/headless/headless_run_loop.hpp"
#include "platform/headless/headless_ui_backend.hpp"
#include "platform/notifications/notification_dates.hpp"
#include "platform/notifications/user_notification_center.hpp"
#include "plugins/notification/local_notification.hpp"
#include "plugins/notification/notification_content.hpp"
#include "tests/fuzz/fuzz_support.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include <unistd.h>

namespace {

using namespace std::chrono;

std::string text(twk::SystemTime date) { return std::to_string(duration<double>(date.time_since_epoch()).count()); }

// Base64 attachments are written to the temporary folder: one of the harness's own,
// emptied after every input.
std::filesystem::path temporaryFolder;
// The person's answers (the notification permission among them) stay in it across inputs.
constexpr const char* kPermissionsFolder = "permissions";

struct Fixture {
  std::shared_ptr<twk::HeadlessRunLoop> loop = twk::HeadlessRunLoop::install();
  std::shared_ptr<twk::HeadlessUIBackend> ui = twk::HeadlessUIBackend::install();
  std::shared_ptr<twk::HeadlessNotificationDisplay> display = std::make_shared<twk::HeadlessNotificationDisplay>();
  std::shared_ptr<twk::UserNotificationCenter> center =
      std::make_shared<twk::UserNotificationCenter>(std::make_unique<twk::NotificationStore>(":memory:"), display);
  TWKTestHost host;
  std::shared_ptr<RMDLocalNotification> plugin;
  int sent = 0;

  Fixture() {
    twk::PermissionStore::setCurrent(
        std::make_shared<twk::PermissionStore>(temporaryFolder / kPermissionsFolder / "permissions.sqlite"));
    twk::UserNotificationCenter::setCurrentNotificationCenter(center);
    plugin = host.addPlugin<RMDLocalNotification>("LocalNotification");
    loop->runUntilIdle();
  }

  // The answer to `schedule`.
  TWKPageCallback schedule(const Json& arguments) {
    const auto before = host.callbacks().size();
    host.send(Json::array({"LocalNotification" + std::to_string(++sent), "LocalNotification", "schedule", arguments}));
    const bool answered = loop->runUntil([&] { return host.callbacks().size() > before; }, 30);
    twk::fuzz::require(answered, "schedule answers", arguments.dump());
    loop->runUntilIdle();
    return host.callbacks().back();
  }

  void forgetEverything() {
    center->removeAllPendingNotificationRequests();
    center->removeAllDeliveredNotifications();
    center->setNotificationCategories({});
    loop->runUntilIdle();
    host.engine()->clearRecords();
  }
};

void emptyTemporaryFolder() {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(temporaryFolder, error))
    if (entry.path().filename() != kPermissionsFolder) std::filesystem::remove_all(entry.path(), error);
}

void requireDerivedValuesHold(const RMDNotificationContent& content, const std::string& story) {
  const auto request = content.request();
  twk::fuzz::require(request.identifier == std::to_string(content.options().id()), "the identifier is the id's text",
                     story);
  twk::fuzz::require(request.content.title.find(request.content.subtitle) != std::string::npos,
                     "the subtitle is a line of the title", story);
  twk::fuzz::require(!request.content.categoryIdentifier.empty(), "a notification has a category", story);
  for (const auto& attachment : request.content.attachments) {
    std::error_code error;
    twk::fuzz::require(
        attachment.path.find('\0') == std::string::npos && std::filesystem::is_regular_file(attachment.path, error),
        "an attachment is a file", story + " -> " + attachment.path);
  }
  if (const auto& sound = request.content.sound; sound && !sound->isDefault)
    twk::fuzz::require(!sound->name.empty() && sound->name.find('\0') == std::string::npos, "a sound file has a name",
                       story);
  for (const auto& action : content.options().actions()) {
    twk::fuzz::require(!action.identifier.empty(), "an action can be answered", story);
    twk::fuzz::require(!action.textInput || !action.textInputButtonTitle.empty(), "a text action has a send button",
                       story);
  }
  if (const auto* interval = std::get_if<twk::TimeIntervalTrigger>(&request.trigger)) {
    twk::fuzz::require(std::isfinite(interval->timeInterval), "an interval is a finite number of seconds", story);
    // The shortest one-shot delay is the single-precision 0.01.
    twk::fuzz::require(interval->timeInterval >= (interval->repeats ? 60 : static_cast<double>(0.01f)),
                       "an interval is not too short", story);
  } else if (const auto* location = std::get_if<twk::LocationTrigger>(&request.trigger)) {
    const auto& region = location->region;
    twk::fuzz::require(region.identifier == request.identifier, "a region is named as its notification", story);
    twk::fuzz::require(
        std::isfinite(region.latitude) && std::isfinite(region.longitude) && std::isfinite(region.radius),
        "a region's centre and radius are numbers", story);
  } else {
    const auto& components = std::get<twk::CalendarTrigger>(request.trigger).dateComponents;
    // The page's weekday 0 is kept as the weekday no day has: such a trigger never fires.
    if (components.weekday)
      twk::fuzz::require(*components.weekday >= 0 && *components.weekday <= 7,
                         "a weekday is a day of the week, or the one no day has", story);
  }
  if (auto json = encodeToJSON(request)) {
    Json options = request.content.userInfo;
    options.erase("updatedAt");
    twk::fuzz::require(twk::decodeJson(*json) == options, "the page reads the options it gave", *json);
  }
}

void requireFiresLater(const twk::NotificationTrigger& trigger, twk::SystemTime now, const std::string& story) {
  const auto first = twk::firstFireDate(trigger, now);
  if (!first) return;
  twk::fuzz::require(*first > now, "the first date comes later than the scheduling", story + " fires " + text(*first));
  if (!twk::triggerRepeats(trigger)) return;
  // A trigger held at the latest date the clock counts has no later date to fire again at.
  if (twk::secondsSince1970(*first) >= twk::kLatestTriggerSeconds) return;
  // A repeating calendar trigger may match no later date: one naming a year ends with it.
  const auto next = twk::firstFireDate(trigger, *first);
  if (std::holds_alternative<twk::TimeIntervalTrigger>(trigger))
    twk::fuzz::require(next.has_value(), "a repeating interval fires again", story + " fires " + text(*first));
  if (next)
    twk::fuzz::require(*next > *first, "a repeating trigger fires again later",
                       story + " fires " + text(*first) + " then " + text(*next));
}

// The folder of a harness process is named after it; a process that broke a property
// aborted without removing its own, so each start removes those of ended processes.
void makeTemporaryFolder() {
  const std::string prefix = "tanwick-notification-fuzz-";
  const auto parent = std::filesystem::temp_directory_path();
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(parent, error)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(prefix) && !std::filesystem::exists("/proc/" + name.substr(prefix.size()), error))
      std::filesystem::remove_all(entry.path(), error);
  }
  temporaryFolder = parent / (prefix + std::to_string(getpid()));
  std::filesystem::create_directories(temporaryFolder, error);
  setenv("TMPDIR", temporaryFolder.c_str(), 1);
  std::atexit([] {
    std::error_code error;
    std::filesystem::remove_all(temporaryFolder, error);
  });
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  twk::fuzz::silenceLog();
  // A zone with summer time, so that triggers meet clock changes.
  setenv("TZ", "Europe/Berlin", 1);
  makeTemporaryFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Fixture fixture;
  const std::string story(reinterpret_cast<const char*>(data), size);
  auto input = twk::decodeJson(story);
  if (!input || !(input->is_object() || input->is_array())) return 0;
  const Json arguments = input->is_array() ? *input : Json::array({*input});

  // What the page asks for, by identifier: a later notification replaces an earlier one.
  std::map<std::string, twk::NotificationRequest> asked;
  std::map<std::string, twk::NotificationCategory> categories;
  for (const auto& options : arguments) {
    if (!options.is_object()) continue;
    const RMDNotificationContent content(options);
    requireDerivedValuesHold(content, story);
    auto request = content.request();
    asked.insert_or_assign(request.identifier, std::move(request));
    if (auto category = content.category()) categories.insert_or_assign(category->identifier, std::move(*category));
  }

  const auto now = fixture.loop->date();
  const auto answer = fixture.schedule(arguments);
  const auto pending = fixture.center->pendingNotificationRequests();
  if (answer.status == TWKCommandStatusOK) {
    twk::fuzz::require(pending.size() == asked.size(), "every notification acknowledged is pending", story);
    const auto stored = fixture.center->notificationCategories();
    for (const auto& [identifier, category] : categories) {
      const bool kept = std::find(stored.begin(), stored.end(), category) != stored.end();
      twk::fuzz::require(kept, "an acknowledged category reads back as stored", story);
    }
  }
  for (const auto& request : pending) {
    const auto found = asked.find(request.identifier);
    twk::fuzz::require(found != asked.end() && found->second == request, "a pending request reads back as stored",
                       story);
    // What the plug-in reads back from a pending request: its options, as the page gave them.
    const RMDNotificationContent again(optionsOfRequest(request).dict());
    twk::fuzz::require(again.request() == request, "a stored request's options derive the same request", story);
    requireFiresLater(request.trigger, now, story);
  }
  if (const auto next = fixture.center->nextFireDate())
    twk::fuzz::require(*next > now, "the next date the centre arms comes later than the scheduling",
                       story + " fires " + text(*next));

  fixture.forgetEverything();
  emptyTemporaryFolder();
  return 0;
}

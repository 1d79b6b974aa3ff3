/*
 * Keeps the application's state and passes each life-cycle event to the delegate first and to
 * notification observers second. Transitions check the current state, return early when they do
 * not apply, and store the new state before calling out, so callbacks already see it. Going to the
 * background passes through inactive, and so does coming back. Requests to the desktop go the
 * other way, through the UI backend.
 */
#include "platform/ui/application.hpp"

#include "platform/foundation/notification_center.hpp"
#include "platform/foundation/run_loop.hpp"
#include "platform/ui/application_notifications.hpp"
#include "platform/ui/ui_backend.hpp"
#include "platform/ui/window.hpp"

#include <mutex>

namespace twk {
namespace {

// Guards only the shared pointer; the application's own members have no lock.
std::mutex sharedMutex;
std::shared_ptr<Application> sharedApplication;

}  // namespace

Application::Application(std::shared_ptr<ApplicationDelegate> delegate) : delegate_(std::move(delegate)) {
  // A default delegate replaces null, so the other methods call delegate_ without checking it.
  if (!delegate_) delegate_ = std::make_shared<ApplicationDelegate>();
}

std::shared_ptr<Application> Application::shared() {
  std::lock_guard lock(sharedMutex);
  return sharedApplication;
}

void Application::setShared(std::shared_ptr<Application> application) {
  std::lock_guard lock(sharedMutex);
  sharedApplication = std::move(application);
}

void Application::setKeyWindow(const std::shared_ptr<Window>& window) {
  keyWindow_ = window;
  // A window that becomes key again is not added twice, so windows() keeps the order in which
  // windows first became key.
  for (const auto& known : windows_)
    if (known.lock() == window) return;
  windows_.push_back(window);
}

std::vector<std::shared_ptr<Window>> Application::windows() const {
  std::vector<std::shared_ptr<Window>> alive;
  // Windows are held weakly; those already destroyed are skipped here but their entries stay in
  // the list.
  for (const auto& window : windows_)
    if (auto held = window.lock()) alive.push_back(held);
  return alive;
}

bool Application::launch(const Json& launchOptions) {
  const bool launched = finishLaunching(launchOptions);
  // A missing key, a value that is not a string or text that does not parse is skipped, and the
  // launch goes on.
  if (launched && launchOptions.is_object()) {
    const auto url = launchOptions.find(UIApplicationLaunchOptionsURLKey);
    if (url != launchOptions.end() && url->is_string())
      if (auto parsed = Url::parse(url->get<std::string>())) handleOpenURL(*parsed, Json::object());
  }
  // Activation follows even when the delegate refused the launch; the refusal only shows in the
  // result.
  becomeActive();
  return launched;
}

bool Application::finishLaunching(const Json& launchOptions) {
  const bool launched = delegate_->didFinishLaunchingWithOptions(*this, launchOptions);
  NotificationCenter::defaultCenter().post(UIApplicationDidFinishLaunchingNotification, this, launchOptions);
  return launched;
}

void Application::registerUserNotificationSettings(const Json& settings) {
  delegate_->didRegisterUserNotificationSettings(*this, settings);
}

void Application::receiveLocalNotification(const Json& notification) {
  delegate_->didReceiveLocalNotification(*this, notification);
}

void Application::becomeActive() {
  if (state_ == ApplicationState::Active || terminated_) return;
  // Leaves the background first, so the delegate hears "will enter foreground" before "did become
  // active".
  if (state_ == ApplicationState::Background) enterForeground();
  state_ = ApplicationState::Active;
  delegate_->applicationDidBecomeActive(*this);
  NotificationCenter::defaultCenter().post(UIApplicationDidBecomeActiveNotification, this);
}

void Application::resignActive() {
  if (state_ != ApplicationState::Active) return;
  state_ = ApplicationState::Inactive;
  delegate_->applicationWillResignActive(*this);
  NotificationCenter::defaultCenter().post(UIApplicationWillResignActiveNotification, this);
}

void Application::enterBackground() {
  if (state_ == ApplicationState::Background || terminated_) return;
  // Does nothing when already inactive, so resigning is not announced twice.
  resignActive();
  state_ = ApplicationState::Background;
  delegate_->applicationDidEnterBackground(*this);
  NotificationCenter::defaultCenter().post(UIApplicationDidEnterBackgroundNotification, this);
}

void Application::enterForeground() {
  if (state_ != ApplicationState::Background) return;
  state_ = ApplicationState::Inactive;
  delegate_->applicationWillEnterForeground(*this);
  NotificationCenter::defaultCenter().post(UIApplicationWillEnterForegroundNotification, this);
}

void Application::terminate() {
  if (terminated_) return;
  // Set before the delegate is told, so a terminate call made from the callback returns at once.
  terminated_ = true;
  delegate_->applicationWillTerminate(*this);
  NotificationCenter::defaultCenter().post(UIApplicationWillTerminateNotification, this);
}

void Application::receiveMemoryWarning() {
  delegate_->applicationDidReceiveMemoryWarning(*this);
  NotificationCenter::defaultCenter().post(UIApplicationDidReceiveMemoryWarningNotification, this);
  // windows() returns a new list of strong references, so a controller may open or drop windows
  // while the loop runs.
  for (const auto& window : windows())
    if (const auto& controller = window->rootViewController()) controller->didReceiveMemoryWarning();
}

bool Application::handleOpenURL(const Url& url, const Json& options) {
  // Options that are not an object, such as null, reach the delegate as an empty object.
  return delegate_->openURL(*this, url, options.is_object() ? options : Json::object());
}

void Application::openURL(const Url& url, std::function<void(bool success)> completion) {
  uiBackend().openExternalURL(url, [completion = std::move(completion)](bool success) {
    if (!completion) return;
    // Posting keeps the completion from running inside openURL, even if the backend answers
    // immediately.
    mainRunLoop().post([completion, success] { completion(success); });
  });
}

bool Application::canOpenURL(const Url& url) const { return uiBackend().canOpenExternalURL(url); }

void Application::setApplicationIconBadgeNumber(long number) {
  badgeNumber_ = number;
  uiBackend().setApplicationIconBadgeNumber(number);
}

InterfaceOrientationMask Application::supportedInterfaceOrientationsForWindow(const Window* window) {
  InterfaceOrientationMask mask = delegate_->supportedInterfaceOrientationsForWindow(*this, window);
  // The masks are intersected, so a controller can only remove orientations the delegate allows;
  // without a window or root controller the delegate's mask stands.
  if (window && window->rootViewController()) mask &= window->rootViewController()->supportedInterfaceOrientations();
  return mask;
}

}  // namespace twk

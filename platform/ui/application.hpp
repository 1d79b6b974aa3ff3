#pragma once
// The application object: its life-cycle state, its windows and its delegate. The
// backend drives the transitions (window focus, minimising, quitting); each tells the
// delegate first and then posts the matching UIApplication...Notification.
#include "platform/foundation/json.hpp"
#include "platform/foundation/url.hpp"
#include "platform/ui/application_delegate.hpp"

#include <functional>
#include <memory>
#include <vector>

namespace twk {

class Window;

enum class ApplicationState { Active, Inactive, Background };

class Application : public std::enable_shared_from_this<Application> {
 public:
  explicit Application(std::shared_ptr<ApplicationDelegate> delegate);

  // The process's application, set by `applicationMain` (tests set their own). Null
  // until set.
  static std::shared_ptr<Application> shared();
  static void setShared(std::shared_ptr<Application> application);

  const std::shared_ptr<ApplicationDelegate>& delegate() const { return delegate_; }
  ApplicationState applicationState() const { return state_; }

  std::shared_ptr<Window> keyWindow() const { return keyWindow_.lock(); }
  void setKeyWindow(const std::shared_ptr<Window>& window);
  // Every window that has been key, as long as someone holds it.
  std::vector<std::shared_ptr<Window>> windows() const;

  // The launch as backends run it: finishLaunching; then, when the delegate accepted
  // the launch and the options hold a UIApplicationLaunchOptionsURLKey, handleOpenURL
  // with that URL; then becomeActive. Answers what the delegate answered.
  bool launch(const Json& launchOptions);

  // The platform's legacy notification callbacks, told to the delegate: the person's
  // notification settings were registered; a local notification was received.
  void registerUserNotificationSettings(const Json& settings);
  void receiveLocalNotification(const Json& notification);

  // Transitions, in the order the backend calls them. A transition that does not fit
  // the current state (becoming active while active, ...) is ignored.
  // Tells the delegate, then posts UIApplicationDidFinishLaunchingNotification with the
  // launch options, whatever the delegate answered.
  bool finishLaunching(const Json& launchOptions);
  void becomeActive();
  void resignActive();
  void enterBackground();
  void enterForeground();
  // Tells the delegate and the observers; the backend then ends the process's loop.
  void terminate();
  // Tells the delegate and the observers, then every root view controller.
  void receiveMemoryWarning();
  // Another program asks this one to open a URL: the delegate decides.
  bool handleOpenURL(const Url& url, const Json& options);

  // Asks the desktop to open a URL with the program that handles it (a browser, a mail
  // program...). `completion` (optional) tells on the main run loop whether it did.
  void openURL(const Url& url, std::function<void(bool success)> completion = {});
  bool canOpenURL(const Url& url) const;

  long applicationIconBadgeNumber() const { return badgeNumber_; }
  void setApplicationIconBadgeNumber(long number);

  InterfaceOrientationMask supportedInterfaceOrientationsForWindow(const Window* window);

 private:
  std::shared_ptr<ApplicationDelegate> delegate_;
  ApplicationState state_ = ApplicationState::Inactive;
  bool terminated_ = false;
  std::weak_ptr<Window> keyWindow_;
  std::vector<std::weak_ptr<Window>> windows_;
  long badgeNumber_ = 0;
};

}  // namespace twk

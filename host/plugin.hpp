#pragma once
// The base of every plug-in: links to the host, life-cycle notifications, page actions.
#include "host/action_table.hpp"
#include "host/command_delegate.hpp"
#include "host/invoked_url_command.hpp"
#include "host/web_view_engine_protocol.hpp"
#include "platform/foundation/notification_center.hpp"
#include "platform/foundation/url.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class TWKViewController;

class TWKPlugin : public std::enable_shared_from_this<TWKPlugin> {
 public:
  // `className` is the name the class is registered under in the class table.
  explicit TWKPlugin(std::string className);
  virtual ~TWKPlugin() = default;
  TWKPlugin(const TWKPlugin&) = delete;
  TWKPlugin& operator=(const TWKPlugin&) = delete;

  // Subscribes to the application and page notifications, then keeps the engine (weakly).
  virtual void initWithWebViewEngine(const std::shared_ptr<TWKWebViewEngineProtocol>& engine);
  virtual void pluginInitialize() {}
  // Clears the links to the view controller and the command delegate; the engine link stays.
  virtual void dispose();
  // The notification's object is the opened URL (a twk::Url).
  virtual void handleOpenURL(const twk::Notification&) {}
  // The notification's object is a JSON dictionary with "url", "sourceApplication", "annotation".
  virtual void handleOpenURLWithApplicationSourceAndAnnotation(const twk::Notification&) {}
  virtual void onAppTerminate() {}
  virtual void onMemoryWarning() {}
  virtual void onReset() {}

  // For plug-ins that adopt RMDAppEventDelegate (app_event_delegate.hpp), and the
  // local-notification plug-in: observers of the application's notification events for
  // the handlers the plug-in offers. The host calls it once, after pluginInitialize.
  void observeApplicationEvents();
  // Whether the class gets those observers.
  bool hearsApplicationEvents() const;

  // The page actions of this class; the base has none.
  virtual const TWKActionTable& actions() const;

  const std::string& className() const { return className_; }
  bool hasPendingOperation() const { return hasPendingOperation_; }
  void setHasPendingOperation(bool pending) { hasPendingOperation_ = pending; }

  std::shared_ptr<TWKWebViewEngineProtocol> webViewEngine() const { return webViewEngine_.lock(); }
  void setWebViewEngine(const std::shared_ptr<TWKWebViewEngineProtocol>& engine) { webViewEngine_ = engine; }
  std::shared_ptr<TWKViewController> viewController() const { return viewController_.lock(); }
  void setViewController(const std::shared_ptr<TWKViewController>& viewController) { viewController_ = viewController; }
  std::shared_ptr<TWKCommandDelegate> commandDelegate() const { return commandDelegate_.lock(); }
  void setCommandDelegate(const std::shared_ptr<TWKCommandDelegate>& delegate) { commandDelegate_ = delegate; }
  // The engine's web view, or null without an engine.
  std::shared_ptr<twk::View> webView() const;

  // The text for `key` in the default string table of this class's resource bundle
  // ("<className>.bundle" in the main bundle); absent when the bundle or the key is missing.
  std::optional<std::string> pluginLocalizedString(const std::string& key) const;
  // The image "<className>.bundle/<name>" of the main bundle: the file of that name, or
  // of that name with ".png" when it has no extension of its own; absent when neither exists.
  std::optional<twk::Url> pluginImageResource(const std::string& name) const;

 protected:
  // Observations end with the plug-in.
  void observe(std::string name, const void* senderFilter, twk::NotificationCenter::Handler handler);
  // Observes `name` with `handler` when this plug-in offers it (adopts `Handler`).
  template <class Handler>
  void addObserver(void (Handler::*handler)(const twk::Notification&), std::string name) {
    auto* offering = dynamic_cast<Handler*>(this);
    if (!offering) return;
    observe(std::move(name), nullptr, [offering, handler](const twk::Notification& n) { (offering->*handler)(n); });
  }

 private:
  std::string className_;
  bool hasPendingOperation_ = false;
  std::weak_ptr<TWKWebViewEngineProtocol> webViewEngine_;
  std::weak_ptr<TWKViewController> viewController_;
  std::weak_ptr<TWKCommandDelegate> commandDelegate_;
  std::vector<twk::Observation> observations_;
};

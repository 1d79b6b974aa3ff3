#pragma once
// The native-to-page half of the bridge: turns plug-in results into calls of the page
// half's callback function, evaluates script in the page, starts background work and
// gives plug-ins the host's settings, registry and web folder.
#include "host/command_delegate.hpp"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

class TWKCommandQueue;
class TWKViewController;

// Where the answers to a command go when not to the application's page (a window the
// page opened): calls kCallbackFunctionBody there with the answer's arguments; false
// once that page is gone.
using TWKAnswerTarget = std::function<bool(const Json& callbackArguments)>;

// What the native side runs in the page: a statement or, with arguments, the body of a
// function called with them.
struct TWKPageScript {
  std::string source;
  std::optional<Json> arguments;
};

class TWKCommandDelegateImpl : public TWKCommandDelegate, public std::enable_shared_from_this<TWKCommandDelegateImpl> {
 public:
  // initWithViewController: keeps the host and its command queue weakly.
  explicit TWKCommandDelegateImpl(std::weak_ptr<TWKViewController> viewController);

  // The path of a file of the web folder, from a path relative to that folder.
  std::optional<std::string> pathForResource(const std::string& resourcePath) override;
  std::shared_ptr<TWKPlugin> getCommandInstance(const std::string& pluginName) override;
  void sendPluginResult(const TWKPluginResult::Ptr& result, const std::optional<std::string>& callbackId) override;
  void evalJs(const std::string& javaScript) override;
  void evalJs(const std::string& javaScript, bool scheduledOnRunLoop) override;
  void runInBackground(std::function<void()> work) override;
  const Json& settings() const override;
  UrlTransformer urlTransformer() const override { return urlTransformer_; }
  void setUrlTransformer(UrlTransformer transformer) override { urlTransformer_ = std::move(transformer); }

  // Runs the queued commands with every statement deferred to a later turn. Main thread.
  void flushCommandQueueWithDelayedJs();

  // Sends the answers to `callbackId` to `target` instead of the application's page,
  // until one without keepCallback; once the target is gone they go nowhere. Main thread.
  void answerElsewhere(const std::string& callbackId, TWKAnswerTarget target);

  // How an answer reaches the page: the page half's nativeCallback, called with the
  // arguments callbackId, status, message and keepCallback (1 or 0). Its value is the
  // batch of commands waiting in the page.
  static constexpr const char* kCallbackFunctionBody =
      "return tanwick.require('tanwick/exec').nativeCallback(callbackId,status,message,keepCallback,0);";
  // The same for an answer whose message is bytes, which arrive as an ArrayBuffer. The page
  // half is the application's: only one whose exec module declares `takesArrayBuffers`
  // gets them so; any other gets the byte-buffer dictionary that JSON carries.
  static constexpr const char* kByteCallbackFunctionBody =
      "var exec=tanwick.require('tanwick/exec');"
      "if(exec.takesArrayBuffers!==true)"
      "message={TWKType:'ArrayBuffer',data:new Uint8Array(message).toBase64()};"
      "return exec.nativeCallback(callbackId,status,message,keepCallback,0);";
  // Which of the two carries an answer with these arguments.
  static const char* callbackFunctionBody(const Json& callbackArguments);

  // Present, at most 100 characters, and only letters, digits, ".", "_" and "-".
  static bool isValidCallbackId(const std::optional<std::string>& callbackId);

 private:
  // At once when a pass of the queue is running on this (main) thread, else on a
  // later turn of the main run loop.
  void evalJsHelper(TWKPageScript script);
  // Runs the script now; a text it returns is a batch of further commands.
  void evalJsHelper2(TWKPageScript script);
  // An answer, as the arguments of kCallbackFunctionBody, to the page that sent the
  // command, in the order the answers come.
  void deliverAnswer(const std::string& callbackId, Json arguments, bool keepCallback);
  // Calls the answer in the web view answers to `callbackId` go to, if not the
  // application's page; false when they go there. Main thread.
  bool answeredElsewhere(const std::string& callbackId, const Json& arguments, bool keepCallback);

  std::weak_ptr<TWKViewController> viewController_;
  std::weak_ptr<TWKCommandQueue> commandQueue_;
  // Main thread only.
  bool delayResponses_ = false;
  UrlTransformer urlTransformer_;
  // Main thread only.
  std::map<std::string, TWKAnswerTarget> answerTargets_;
};

#pragma once
// What plug-ins call on the host: answers, script evaluation, background work,
// settings, other plug-ins and the web folder.
#include "host/plugin_result.hpp"
#include "platform/foundation/json.hpp"
#include "platform/foundation/url.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class TWKPlugin;

class TWKCommandDelegate {
 public:
  using UrlTransformer = std::function<twk::Url(const twk::Url&)>;

  virtual ~TWKCommandDelegate() = default;

  virtual std::optional<std::string> pathForResource(const std::string& resourcePath) = 0;
  virtual std::shared_ptr<TWKPlugin> getCommandInstance(const std::string& pluginName) = 0;
  // Any thread. An absent result is delivered as status 0 with no message.
  virtual void sendPluginResult(const TWKPluginResult::Ptr& result, const std::optional<std::string>& callbackId) = 0;
  // Any thread; evaluated on the main thread.
  virtual void evalJs(const std::string& javaScript) = 0;
  // With `scheduledOnRunLoop` false, only on the main thread: evaluated at once.
  virtual void evalJs(const std::string& javaScript, bool scheduledOnRunLoop) = 0;
  virtual void runInBackground(std::function<void()> work) = 0;
  // The settings dictionary: lower-cased preference names to values.
  virtual const Json& settings() const = 0;
  virtual UrlTransformer urlTransformer() const = 0;
  virtual void setUrlTransformer(UrlTransformer transformer) = 0;
};

#include "host/command_delegate_impl.hpp"

#include "host/command_queue.hpp"
#include "host/view_controller.hpp"
#include "platform/foundation/background_queue.hpp"
#include "platform/foundation/log.hpp"
#include "platform/foundation/rule_checks.hpp"
#include "platform/foundation/run_loop.hpp"
#include "platform/foundation/scope_exit.hpp"

#include <filesystem>
#include <regex>

namespace {

constexpr size_t kMaxCallbackIdLength = 100;

// What the page receives instead of an answer whose message JSON cannot carry (NaN,
// infinity, bytes nested in a message): its callback still fires, with a JSON error.
constexpr const char* kUnencodableAnswerMessage = "The answer could not be encoded as JSON.";

// Finds a character a callback identifier may not hold. Compiled once per process;
// null when it could not be compiled, and then no identifier is valid.
const std::regex* callbackIdPattern() {
  static const std::optional<std::regex> pattern = []() -> std::optional<std::regex> {
    try {
      return std::regex("[^A-Za-z0-9._-]", std::regex::optimize);
    } catch (const std::regex_error&) {
      return std::nullopt;
    }
  }();
  return pattern ? &*pattern : nullptr;
}

// The answer's arguments for kCallbackFunctionBody.
Json callbackArguments(const std::string& callbackId, unsigned status, Json message, bool keepCallback) {
  Json arguments = Json::object();
  arguments["callbackId"] = callbackId;
  arguments["status"] = static_cast<int>(status);
  arguments["message"] = std::move(message);
  arguments["keepCallback"] = keepCallback ? 1 : 0;
  return arguments;
}

}  // namespace

TWKCommandDelegateImpl::TWKCommandDelegateImpl(std::weak_ptr<TWKViewController> viewController)
    : viewController_(std::move(viewController)) {
  if (auto host = viewController_.lock()) {
    // The host makes its queue before its delegate.
    TWK_VERIFY(host->commandQueue());
    commandQueue_ = host->commandQueue();
  }
  if (!callbackIdPattern()) twk::log("Error: Couldn't initialize regex");
}

bool TWKCommandDelegateImpl::isValidCallbackId(const std::optional<std::string>& callbackId) {
  const std::regex* pattern = callbackIdPattern();
  if (!callbackId || !pattern || callbackId->size() > kMaxCallbackIdLength) return false;
  return !std::regex_search(*callbackId, *pattern);
}

void TWKCommandDelegateImpl::sendPluginResult(const TWKPluginResult::Ptr& result,
                                              const std::optional<std::string>& callbackId) {
  // The page asked for no answer.
  if (callbackId == "INVALID") return;
  if (!isValidCallbackId(callbackId)) {
    twk::log("Invalid callback id received by sendPluginResult");
    return;
  }
  if (!result) {
    deliverAnswer(*callbackId, callbackArguments(*callbackId, TWKCommandStatusNoResult, nullptr, false), false);
    return;
  }
  const bool keep = result->keepCallback();
  if (const Bytes* bytes = result->arrayBuffer()) {
    deliverAnswer(*callbackId, callbackArguments(*callbackId, result->status(), Json::binary(*bytes), keep), keep);
    return;
  }
  if (!result->messageIsEncodable()) {
    deliverAnswer(*callbackId,
                  callbackArguments(*callbackId, TWKCommandStatusJSONError, kUnencodableAnswerMessage, keep), keep);
    return;
  }
  Json message = result->orderedMessageText() ? twk::writtenJson(*result->orderedMessageText())
                 : result->message()          ? *result->message()
                                              : Json();
  deliverAnswer(*callbackId, callbackArguments(*callbackId, result->status(), std::move(message), keep), keep);
}

const char* TWKCommandDelegateImpl::callbackFunctionBody(const Json& callbackArguments) {
  const auto message = callbackArguments.find("message");
  return message != callbackArguments.end() && message->is_binary() ? kByteCallbackFunctionBody : kCallbackFunctionBody;
}

void TWKCommandDelegateImpl::answerElsewhere(const std::string& callbackId, TWKAnswerTarget target) {
  TWK_ASSERT_MAIN_THREAD();
  answerTargets_[callbackId] = std::move(target);
}

void TWKCommandDelegateImpl::deliverAnswer(const std::string& callbackId, Json arguments, bool keepCallback) {
  if (twk::mainRunLoop().isMainThread()) {
    if (!answeredElsewhere(callbackId, arguments, keepCallback)) {
      evalJsHelper({callbackFunctionBody(arguments), std::move(arguments)});
    }
    return;
  }
  // As evalJsHelper would from this thread: one turn later, in the order the answers came.
  twk::mainRunLoop().post(
      [delegate = weak_from_this(), callbackId, arguments = std::move(arguments), keepCallback]() mutable {
        auto self = delegate.lock();
        if (self && !self->answeredElsewhere(callbackId, arguments, keepCallback)) {
          self->evalJsHelper2({callbackFunctionBody(arguments), std::move(arguments)});
        }
      });
}

bool TWKCommandDelegateImpl::answeredElsewhere(const std::string& callbackId, const Json& arguments,
                                               bool keepCallback) {
  TWK_ASSERT_MAIN_THREAD();
  auto target = answerTargets_.find(callbackId);
  if (target == answerTargets_.end()) return false;
  const bool delivered = target->second(arguments);
  if (!delivered || !keepCallback) answerTargets_.erase(target);
  return true;
}

void TWKCommandDelegateImpl::evalJs(const std::string& javaScript) { evalJs(javaScript, true); }

void TWKCommandDelegateImpl::evalJs(const std::string& javaScript, bool scheduledOnRunLoop) {
  // Life-cycle events go to every page, also to one without the page half of the
  // bridge; there the statement has nobody to reach and must not throw. The page half may
  // hold its name in a global of either kind (var, or let and const, which are not the
  // window's properties).
  std::string wrapped =
      "if(typeof tanwick!=='undefined')try{tanwick.require('tanwick/exec').nativeEvalAndFetch(function(){" +
      javaScript + "})}catch(e){console.log('exception nativeEvalAndFetch : '+e);};";
  if (scheduledOnRunLoop) {
    evalJsHelper({std::move(wrapped), std::nullopt});
  } else {
    evalJsHelper2({std::move(wrapped), std::nullopt});
  }
}

void TWKCommandDelegateImpl::evalJsHelper(TWKPageScript script) {
  if (twk::mainRunLoop().isMainThread() && !delayResponses_) {
    auto queue = commandQueue_.lock();
    if (queue && queue->currentlyExecuting()) {
      evalJsHelper2(std::move(script));
      return;
    }
  }
  twk::mainRunLoop().post([delegate = weak_from_this(), script = std::move(script)]() mutable {
    if (auto self = delegate.lock()) self->evalJsHelper2(std::move(script));
  });
}

void TWKCommandDelegateImpl::evalJsHelper2(TWKPageScript script) {
  auto host = viewController_.lock();
  if (!host || !host->webViewEngine()) return;
  auto queue = commandQueue_.lock();
  auto completion = queue ? queue->runReturnedBatch() : nullptr;
  if (script.arguments) {
    host->webViewEngine()->callJavaScript(script.source, std::move(*script.arguments), std::move(completion));
  } else {
    host->webViewEngine()->evaluateJavaScript(script.source, std::move(completion));
  }
}

void TWKCommandDelegateImpl::runInBackground(std::function<void()> work) {
  twk::BackgroundQueue::shared().async(std::move(work));
}

const Json& TWKCommandDelegateImpl::settings() const {
  static const Json none = Json::object();
  auto host = viewController_.lock();
  return host ? host->settings() : none;
}

std::shared_ptr<TWKPlugin> TWKCommandDelegateImpl::getCommandInstance(const std::string& pluginName) {
  auto host = viewController_.lock();
  return host ? host->getCommandInstance(pluginName) : nullptr;
}

std::optional<std::string> TWKCommandDelegateImpl::pathForResource(const std::string& resourcePath) {
  auto host = viewController_.lock();
  if (!host) return std::nullopt;
  // The path can come from the page (a media source, a start page): one that climbs
  // out of the web folder finds nothing.
  const auto inWebFolder = std::filesystem::path(resourcePath).relative_path().lexically_normal();
  if (!inWebFolder.empty() && *inWebFolder.begin() == "..") return std::nullopt;
  const auto lastSlash = resourcePath.rfind('/');
  const std::string fileName = lastSlash == std::string::npos ? resourcePath : resourcePath.substr(lastSlash + 1);
  const std::string folder = lastSlash == std::string::npos ? "" : resourcePath.substr(0, lastSlash);
  const std::string directory = folder.empty() ? host->wwwFolderName() : host->wwwFolderName() + "/" + folder;
  return host->pathForBundleResource(fileName, "", directory);
}

void TWKCommandDelegateImpl::flushCommandQueueWithDelayedJs() {
  TWK_ASSERT_MAIN_THREAD();
  // An action may end the host, and with it this delegate, before the flag is cleared.
  const auto keepAlive = weak_from_this().lock();
  delayResponses_ = true;
  const twk::ScopeExit restore([this] { delayResponses_ = false; });
  if (auto queue = commandQueue_.lock()) queue->executePending();
}

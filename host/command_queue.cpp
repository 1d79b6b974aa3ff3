#include "host/command_queue.hpp"

#include "host/command_delegate_impl.hpp"
#include "host/command_status.hpp"
#include "host/plugin.hpp"
#include "host/plugin_result.hpp"
#include "host/view_controller.hpp"
#include "platform/foundation/background_queue.hpp"
#include "platform/foundation/log.hpp"
#include "platform/foundation/rule_checks.hpp"
#include "platform/foundation/run_loop.hpp"
#include "platform/foundation/scope_exit.hpp"

namespace {

// How long one pass may hold the main thread while more work is queued.
constexpr double kPassSliceSeconds = 0.008;
constexpr double kSlowActionMilliseconds = 10;

// The decoded entries of a batch text; nothing to run when it is not a JSON array.
Json decodeBatch(const std::string& text) {
  auto batch = twk_JSONObject(text);
  return batch && batch->is_array() ? std::move(*batch) : Json::array();
}

// The entries of a message of the page: one command entry, run as a batch of one, or a
// batch of entries (an array whose first element is an array, where a command has its
// identifier).
Json entriesOf(Json message) {
  if (message.is_array() && !message.empty() && message.front().is_array()) return message;
  return Json::array({std::move(message)});
}

// A message of the page's entries; nothing to run when the text is not JSON.
Json decodeCommand(const std::string& text) {
  auto message = twk_JSONFragment(text);
  return message ? entriesOf(std::move(*message)) : Json::array();
}

}  // namespace

bool twk::decodesInBackground(std::string_view batchText) {
  constexpr size_t kBackgroundDecodingUnits = 4096;
  // Every UTF-16 unit takes at least one UTF-8 byte, so shorter texts need no count.
  if (batchText.size() < kBackgroundDecodingUnits) return false;
  size_t units = 0;
  for (unsigned char byte : batchText) {
    if ((byte & 0xC0) == 0x80) continue;  // continuation byte
    units += byte >= 0xF0 ? 2 : 1;        // four-byte sequences are surrogate pairs
    if (units >= kBackgroundDecodingUnits) return true;
  }
  return false;
}

TWKCommandQueue::TWKCommandQueue(std::weak_ptr<TWKViewController> viewController)
    : viewController_(std::move(viewController)) {}

void TWKCommandQueue::dispose() {
  viewController_.reset();
  byteTransfers_.clear();
}

void TWKCommandQueue::enqueueCommandBatch(std::string batchText) { enqueue(std::move(batchText), decodeBatch); }

void TWKCommandQueue::enqueueCommand(std::string commandText, TWKAnswerTarget answerIn) {
  TWK_ASSERT_MAIN_THREAD();
  // A part adds to its buffer at once, ahead of the queue: nothing queued can use it
  // before its command, which comes after it.
  if (byteTransfers_.appendText(commandText)) return;
  enqueue(std::move(commandText), decodeCommand, std::move(answerIn));
}

void TWKCommandQueue::enqueueCommand(std::string commandText, std::string_view trailingText, TWKAnswerTarget answerIn) {
  TWK_ASSERT_MAIN_THREAD();
  // The page sends a part's header this way, which is short: its text adds to its transfer
  // at once, as a part in the JSON text does (see enqueueCommand above).
  if (!twk::decodesInBackground(commandText)) {
    const auto header = twk::decodeJson(commandText);
    if (header && byteTransfers_.appendTextPart(*header, trailingText)) return;
  }
  enqueue(
      std::move(commandText),
      [text = std::string(trailingText)](const std::string& body) mutable {
        auto message = twk_JSONFragment(body);
        if (!message) return Json::array();
        if (!message->is_array()) {
          twk::log("NSString JSONObject error: %@, Malformed Data: %@",
                   "a message with a trailing text that is not an array", body);
          return Json::array();
        }
        message->push_back(std::move(text));
        return entriesOf(std::move(*message));
      },
      std::move(answerIn));
}

void TWKCommandQueue::enqueue(std::string text, std::function<Json(const std::string&)> decode,
                              TWKAnswerTarget answerIn) {
  if (text.empty()) return;
  // The holder takes its place now, so a batch decoded late still runs in arrival order.
  auto holder = std::make_shared<BatchHolder>();
  holder->answerIn = std::move(answerIn);
  queue_.push_back(holder);
  auto decodeEntries = [decode = std::move(decode)](const std::string& text) mutable {
    Json batch = decode(text);
    for (auto& entry : batch) TWKByteTransfers::decodePart(entry);
    return batch;
  };
  if (!twk::decodesInBackground(text)) {
    holder->batch = decodeEntries(text);
    return;
  }
  twk::BackgroundQueue::shared().async(
      [holder, queue = weak_from_this(), text = std::move(text), decodeEntries = std::move(decodeEntries)]() mutable {
        Json batch = decodeEntries(text);
        {
          std::lock_guard lock(holder->lock);
          holder->batch = std::move(batch);
        }
        twk::mainRunLoop().post([queue] {
          if (auto self = queue.lock()) self->executePending();
        });
      });
}

void TWKCommandQueue::executePending() {
  TWK_ASSERT_MAIN_THREAD();
  if (executing_) return;
  // An action may end the host, and with it this queue; the pass still has to end here.
  const auto keepAlive = weak_from_this().lock();
  executing_ = true;
  startExecutionTime_ = twk::mainRunLoop().now();
  // Ends the pass however it ends, an exception from a plug-in action included (which
  // goes on outward).
  const twk::ScopeExit passEnd([this] {
    startExecutionTime_ = 0;
    executing_ = false;
  });
  runPass();
}

void TWKCommandQueue::runPass() {
  while (!queue_.empty()) {
    auto holder = queue_.front();
    Json* batch;
    {
      std::lock_guard lock(holder->lock);
      // Still being decoded: the decoder starts the next pass.
      if (!holder->batch) return;
      batch = &*holder->batch;
    }
    if (holder->next >= batch->size()) {  // a batch without commands
      queue_.pop_front();
      continue;
    }
    while (holder->next < batch->size()) {
      Json entry = std::move((*batch)[holder->next++]);
      if (holder->next == batch->size()) queue_.pop_front();
      runEntry(std::move(entry), holder->answerIn);
      if (!queue_.empty() && twk::mainRunLoop().now() - startExecutionTime_ > kPassSliceSeconds) {
        // Delay 0 rather than the next turn, so pending user-interface events go first.
        twk::mainRunLoop().postDelayed(0, [queue = weak_from_this()] {
          if (auto self = queue.lock()) self->executePending();
        });
        return;
      }
    }
  }
}

void TWKCommandQueue::runEntry(Json entry, const TWKAnswerTarget& answerIn) {
  if (TWKByteTransfers::isPart(entry)) {
    byteTransfers_.append(std::move(entry));
    return;
  }
  if (TWKByteTransfers::isTextPart(entry)) {
    byteTransfers_.appendTextPart(std::move(entry));
    return;
  }
  std::optional<std::string> failure;
  if (entry.is_array() && entry.size() > 3) {
    // Both are resolved, so that neither kind's transfers outlive the command.
    auto bytes = byteTransfers_.resolve(entry[3]);
    auto texts = byteTransfers_.resolveTexts(entry[3]);
    if (!bytes) {
      failure = std::move(bytes).releaseError();
    } else if (!texts) {
      failure = std::move(texts).releaseError();
    }
  }
  const auto command = TWKInvokedUrlCommand::commandFromJson(std::move(entry));
  if (answerIn) answerElsewhere(command, answerIn);
  if (failure) {
    fail(command, *failure);
  } else {
    execute(command);
  }
}

void TWKCommandQueue::fail(const TWKInvokedUrlCommand& command, const std::string& message) {
  twk::log("Refused the command %@.%@ of the page: %@", command.className().value_or("(none)"),
           command.methodName().value_or("(none)"), message);
  auto viewController = viewController_.lock();
  if (!viewController || !viewController->commandDelegate() || !command.callbackId()) return;
  viewController->commandDelegate()->sendPluginResult(
      TWKPluginResult::resultWithStatusMessageAsString(TWKCommandStatusError, message), command.callbackId());
}

void TWKCommandQueue::answerElsewhere(const TWKInvokedUrlCommand& command, const TWKAnswerTarget& target) {
  auto viewController = viewController_.lock();
  if (!viewController || !viewController->commandDelegate() || !command.callbackId()) return;
  viewController->commandDelegate()->answerElsewhere(*command.callbackId(), target);
}

bool TWKCommandQueue::execute(const TWKInvokedUrlCommand& command) {
  TWK_ASSERT_MAIN_THREAD();
  if (!command.className() || !command.methodName()) {
    twk::log("ERROR: Classname and/or methodName not found for command.");
    return false;
  }
  const std::string& service = *command.className();
  const std::string& action = *command.methodName();

  // Held for the whole action: the action may end the host or drop the plug-in.
  auto viewController = viewController_.lock();
  auto delegate = viewController ? viewController->commandDelegate() : nullptr;
  auto plugin = delegate ? delegate->getCommandInstance(service) : nullptr;
  if (!plugin) {
    twk::log("ERROR: Plugin '%@' not found, or is not a TWKPlugin. Check your plugin mapping in config.xml.", service);
    return false;
  }

  const double started = twk::mainRunLoop().now();
  bool called = false;
  if (const auto* method = plugin->actions().find(action)) {
    (*method)(*plugin, command);
    called = true;
  } else {
    twk::log("ERROR: Method '%@' not defined in Plugin '%@'", action + ":", service);
  }
  const double elapsedMilliseconds = (twk::mainRunLoop().now() - started) * 1000;
  if (elapsedMilliseconds > kSlowActionMilliseconds) {
    twk::log("THREAD WARNING: ['%@'] took '%f' ms. Plugin should use a background thread.", service,
             elapsedMilliseconds);
  }
  return called;
}

TWKWebViewEngineProtocol::EvaluationCompletion TWKCommandQueue::runReturnedBatch() {
  return [queue = weak_from_this()](const std::optional<Json>& result, const std::optional<twk::WebError>& error) {
    if (error || !result || !result->is_string()) return;
    auto self = queue.lock();
    if (!self) return;
    self->enqueueCommandBatch(result->get<std::string>());
    self->executePending();
  };
}

void TWKCommandQueue::fetchCommandsFromJs() {
  auto viewController = viewController_.lock();
  if (!viewController || !viewController->webViewEngine()) return;
  viewController->webViewEngine()->evaluateJavaScript("tanwick.require('tanwick/exec').nativeFetchMessages()",
                                                      runReturnedBatch());
}

#pragma once
// The page-to-native half of the bridge: turns batches of command entries into
// commands and runs each on its plug-in, on the main thread, in page order, in time
// slices that keep the user interface responsive.
#include "host/byte_transfers.hpp"
#include "host/command_delegate_impl.hpp"
#include "host/invoked_url_command.hpp"
#include "host/web_view_engine_protocol.hpp"
#include "platform/foundation/json.hpp"

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

class TWKViewController;

namespace twk {

// Whether a batch text is decoded off the main thread: when it takes 4096 UTF-16
// units or more (the page's measure of its length).
bool decodesInBackground(std::string_view batchText);

}  // namespace twk

class TWKCommandQueue : public std::enable_shared_from_this<TWKCommandQueue> {
 public:
  // initWithViewController: keeps the host weakly.
  explicit TWKCommandQueue(std::weak_ptr<TWKViewController> viewController);
  virtual ~TWKCommandQueue() = default;
  TWKCommandQueue(const TWKCommandQueue&) = delete;
  TWKCommandQueue& operator=(const TWKCommandQueue&) = delete;

  // Drops the link to the host; commands can no longer find their plug-ins. Byte
  // buffers still arriving in parts are dropped.
  void dispose();
  // Drops the byte buffers still arriving in parts: the page that sent them is gone.
  void dropByteTransfers() { byteTransfers_.clear(); }

  // Queues a batch text (a JSON array of command entries) behind the batches already
  // queued. Texts of 4096 UTF-16 units or more are decoded on the background queue,
  // which then starts a pass on the main thread; for shorter texts the caller runs
  // executePending itself. Main thread.
  void enqueueCommandBatch(std::string batchText);
  // Queues the JSON text of one command entry (a message of the page) the same way:
  // behind what is queued, and decoded on the background queue when it is as long.
  // With `answerIn`, a page other than the application's (a window the page opened) sent
  // it: its answers go there.
  void enqueueCommand(std::string commandText, TWKAnswerTarget answerIn = nullptr);
  // The same for a message whose last element, a text, came beside its JSON text (see
  // twk::ScriptMessage::trailingText). A part of a long text adds to its transfer at once.
  void enqueueCommand(std::string commandText, std::string_view trailingText, TWKAnswerTarget answerIn = nullptr);

  // Runs queued commands until the queue is empty, the 8 ms slice is used up (the next
  // pass is then scheduled) or the next batch is still being decoded. A call during a
  // running pass does nothing: that pass picks the new work up. Main thread.
  void executePending();

  // Runs one command now; true when a plug-in action was called. Failures are only
  // logged: nothing reaches the page. Main thread.
  virtual bool execute(const TWKInvokedUrlCommand& command);

  // Asks the page for the commands it has not delivered yet and runs them.
  void fetchCommandsFromJs();

  bool currentlyExecuting() const { return executing_; }

  // An evaluation completion that queues and runs the batch text a statement returns;
  // any other value, or an error, is ignored.
  TWKWebViewEngineProtocol::EvaluationCompletion runReturnedBatch();

 private:
  // One batch text's place in the queue: empty until the batch has been decoded.
  struct BatchHolder {
    std::mutex lock;
    std::optional<Json> batch;
    // Entries before this index have been run.
    size_t next = 0;
    // Where the answers go when not to the application's page.
    TWKAnswerTarget answerIn;
  };

  void runPass();
  // Runs one entry of a page's message: a command, or a part of a byte buffer.
  void runEntry(Json entry, const TWKAnswerTarget& answerIn);
  // Answers a command that cannot run with an error.
  void fail(const TWKInvokedUrlCommand& command, const std::string& message);
  // Has the delegate send the answers to `command` to `target`.
  void answerElsewhere(const TWKInvokedUrlCommand& command, const TWKAnswerTarget& target);
  // Queues a text that `decode` turns into the entries to run.
  void enqueue(std::string text, std::function<Json(const std::string&)> decode, TWKAnswerTarget answerIn = nullptr);

  std::weak_ptr<TWKViewController> viewController_;
  std::deque<std::shared_ptr<BatchHolder>> queue_;
  TWKByteTransfers byteTransfers_;
  // Start of the running pass on the main run loop's clock; meaningful while executing_.
  double startExecutionTime_ = 0;
  bool executing_ = false;
};

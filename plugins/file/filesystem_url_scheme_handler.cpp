#include "plugins/file/filesystem_url_scheme_handler.hpp"

#include "platform/foundation/background_queue.hpp"
#include "platform/foundation/rule_checks.hpp"
#include "platform/foundation/run_loop.hpp"
#include "platform/web/web_view.hpp"
#include "plugins/file/filesystem_url_protocol.hpp"

#include <functional>
#include <optional>
#include <string>

namespace {

// `readerOrigin`: the origin whose scripts may read the answer (a page of another origin
// only shows it, as a picture say).
twk::URLResponse webResponseOf(const TWKHTTPURLResponse& response, const std::optional<std::string>& readerOrigin) {
  const auto type = response.headerFields.find("Content-Type");
  twk::URLResponse out{response.url, type != response.headerFields.end() ? type->second : "application/octet-stream"};
  if (response.expectedContentLength)
    out.expectedContentLength = static_cast<std::int64_t>(*response.expectedContentLength);
  out.statusCode = response.statusCode;
  out.headerFields.assign(response.headerFields.begin(), response.headerFields.end());
  if (readerOrigin) {
    out.headerFields.emplace_back("Access-Control-Allow-Origin", *readerOrigin);
    out.headerFields.emplace_back("Vary", "Origin");
  }
  return out;
}

// The requesting page's origin when it is one of the application's own pages: those the
// web view serves through a scheme handler of the application (the application scheme
// serves the web folder under any host name). Web sites the page navigated to, sandboxed
// frames ("null") and twkfile itself do not qualify.
std::optional<std::string> applicationOriginOf(const twk::WebView& webView, const twk::URLRequest& request,
                                               const twk::URLSchemeHandler& fileHandler) {
  auto origin = request.valueForHTTPHeaderField("Origin");
  if (!origin) return std::nullopt;
  const auto url = twk::Url::parse(*origin);
  if (!url || url->scheme().empty()) return std::nullopt;
  const auto servedBy = webView.configuration().urlSchemeHandlerForURLScheme(url->scheme());
  if (!servedBy || servedBy.get() == &fileHandler) return std::nullopt;
  return origin;
}

}  // namespace

// The client of one protocol load. Its calls arrive on the worker thread; each is
// posted to the main thread, where it reaches the task unless the load was stopped.
class TWKFilesystemURLSchemeHandler::Load : public TWKURLProtocolClient, public std::enable_shared_from_this<Load> {
 public:
  Load(std::shared_ptr<twk::URLSchemeTask> task, std::weak_ptr<TWKFilesystemURLSchemeHandler> handler,
       std::optional<std::string> readerOrigin)
      : task_(std::move(task)), handler_(std::move(handler)), readerOrigin_(std::move(readerOrigin)) {}

  void start() {
    protocol_ = TWKFilesystemURLProtocol::protocolWithRequest(task_->request(), shared_from_this());
    twk::BackgroundQueue::shared().async([protocol = protocol_] { protocol->startLoading(); });
  }

  void stop() {
    TWK_ASSERT_MAIN_THREAD();
    stopped_ = true;
    if (protocol_) protocol_->stopLoading();
    protocol_.reset();
  }

  void didReceiveResponse(const TWKHTTPURLResponse& response, TWKURLCacheStoragePolicy) override {
    onMainThread([response = webResponseOf(response, readerOrigin_)](twk::URLSchemeTask& task) {
      task.didReceiveResponse(response);
    });
  }

  void didLoadData(std::span<const std::uint8_t> data) override {
    onMainThread([bytes = std::string(reinterpret_cast<const char*>(data.data()), data.size())](
                     twk::URLSchemeTask& task) { task.didReceiveData(bytes); });
  }

  // The task opens the file again by a path that names the open file: what the filesystem
  // checked is what is read, whatever the path names by then.
  void didLoadFile(twk::FileHandle file, std::uint64_t offset, std::uint64_t length) override {
    onMainThread([file = std::make_shared<twk::FileHandle>(std::move(file)), offset, length](twk::URLSchemeTask& task) {
      task.didReceiveFile(file->openFilePath(), offset, length);
    });
  }

  void didFinishLoading() override {
    onMainThread([](twk::URLSchemeTask& task) { task.didFinish(); }, true);
  }

  void didFailWithError(const std::string& description) override {
    onMainThread(
        [error = twk::WebError{"", 0, description, false}](twk::URLSchemeTask& task) { task.didFailWithError(error); },
        true);
  }

 private:
  void onMainThread(std::function<void(twk::URLSchemeTask&)> step, bool last = false) {
    twk::mainRunLoop().post([self = shared_from_this(), step = std::move(step), last] {
      if (self->stopped_) return;
      step(*self->task_);
      if (last) self->end();
    });
  }

  // The protocol holds this client: letting it go ends the cycle.
  void end() {
    protocol_.reset();
    if (auto handler = handler_.lock()) handler->loads_.erase(task_.get());
  }

  std::shared_ptr<twk::URLSchemeTask> task_;
  std::weak_ptr<TWKFilesystemURLSchemeHandler> handler_;
  const std::optional<std::string> readerOrigin_;
  std::shared_ptr<TWKFilesystemURLProtocol> protocol_;
  // Main thread only.
  bool stopped_ = false;
};

void TWKFilesystemURLSchemeHandler::startURLSchemeTask(twk::WebView& webView,
                                                       const std::shared_ptr<twk::URLSchemeTask>& task) {
  auto load = std::make_shared<Load>(task, weak_from_this(), applicationOriginOf(webView, task->request(), *this));
  loads_[task.get()] = load;
  load->start();
}

void TWKFilesystemURLSchemeHandler::stopURLSchemeTask(twk::WebView&, const std::shared_ptr<twk::URLSchemeTask>& task) {
  auto found = loads_.find(task.get());
  if (found == loads_.end()) return;
  auto load = found->second;
  loads_.erase(found);
  load->stop();
}

#include "platform/headless/headless_web_view.hpp"

#include "platform/foundation/run_loop.hpp"
#include "platform/web/completion_once.hpp"

#include <fstream>

namespace twk {

namespace {

// The handler the delegate receives: it counts every call, and the answer that wins
// (or the fallback when the handler is dropped) lands in `record`.
template <typename T>
std::function<void(T)> answerInto(const std::shared_ptr<PageAnswer<T>>& record, T fallback) {
  CompletionOnce<T> once(
      [record](T value) {
        record->value = std::move(value);
        // The returned handler raises `calls` before it answers, so zero here means the value came
        // from dropping the handler.
        record->fellBack = record->calls == 0;
      },
      std::tuple<T>(std::move(fallback)));
  return [record, once](T value) {
    // Counted outside `once`, so a second call raises `calls` to 2 while `value` keeps the first
    // answer.
    ++record->calls;
    once(std::move(value));
  };
}

std::function<void()> answerInto(const std::shared_ptr<PageAnswer<std::monostate>>& record) {
  CompletionOnce<> once(
      [record] {
        // There is no value to pass on, but storing a monostate lets a test tell an answered
        // handler from a waiting one.
        record->value = std::monostate{};
        record->fellBack = record->calls == 0;
      },
      std::tuple<>());
  return [record, once] {
    ++record->calls;
    once();
  };
}

}  // namespace

void HeadlessURLSchemeTask::didReceiveResponse(const URLResponse& response) {
  // A second response is a misuse too, and the first one stays.
  if (ended() || response_) {
    ++misuses_;
    return;
  }
  response_ = response;
}

void HeadlessURLSchemeTask::didReceiveData(std::string_view bytes) {
  if (ended() || !response_) {
    ++misuses_;
    return;
  }
  data_.append(bytes);
}

void HeadlessURLSchemeTask::didReceiveFile(const std::string& path, std::uint64_t offset, std::uint64_t length) {
  if (ended() || !response_) {
    ++misuses_;
    return;
  }
  std::ifstream file(path, std::ios::binary);
  std::string bytes(length, '\0');
  file.seekg(static_cast<std::streamoff>(offset));
  file.read(bytes.data(), static_cast<std::streamsize>(length));
  // A missing file or a range past its end fails here: 10 bytes asked at offset 5 of an 8-byte
  // file yield only 3. The partial bytes are not added to `data_`.
  if (!file || static_cast<std::uint64_t>(file.gcount()) != length) {
    unreadableFile_ = true;
    return;
  }
  data_ += bytes;
}

void HeadlessURLSchemeTask::didFinish() {
  if (ended() || !response_) {
    ++misuses_;
    return;
  }
  if (unreadableFile_) {
    // Setting the error ends the task as finishing would, but `finished()` stays false. Further
    // calls count as misuses.
    error_ = WebError{"", 0, "The file could not be read", false};
    return;
  }
  finished_ = true;
}

void HeadlessURLSchemeTask::didFailWithError(const WebError& error) {
  if (ended()) {
    ++misuses_;
    return;
  }
  error_ = error;
}

HeadlessWebView::HeadlessWebView(const Rect& frame, WebViewConfiguration configuration)
    : WebView(frame, std::move(configuration)) {}

NavigationId HeadlessWebView::record(Load load) {
  // Ids start at 1, so a first load followed by a reload gives 1 and 2, though the reload adds
  // nothing to `loads_`.
  load.navigation = nextNavigation_++;
  loads_.push_back(std::move(load));
  return loads_.back().navigation;
}

std::optional<NavigationId> HeadlessWebView::loadRequest(const URLRequest& request) {
  return record({.kind = Load::Kind::Request, .request = request});
}

std::optional<NavigationId> HeadlessWebView::loadHTMLString(const std::string& html,
                                                            const std::optional<Url>& baseURL) {
  const URLRequest request{baseURL.value_or(*Url::parse("about:blank"))};
  return record({.kind = Load::Kind::HTMLString, .request = request, .html = html, .baseURL = baseURL});
}

std::optional<NavigationId> HeadlessWebView::loadFileURL(const Url& url, const Url& readAccessURL) {
  return record({.kind = Load::Kind::FileURL, .request = URLRequest{url}, .readAccessURL = readAccessURL});
}

std::optional<NavigationId> HeadlessWebView::reload() {
  ++reloadCount_;
  return nextNavigation_++;
}

void HeadlessWebView::evaluateJavaScript(const std::string& javaScript, EvaluationCompletion completion) {
  evaluatedScripts_.push_back(javaScript);
  // Without a completion the script is only logged, and the evaluator is not asked.
  if (!completion) return;
  // The evaluator runs now and its answer is kept for the later turn, so replacing the evaluator
  // in between does not change it.
  auto answer = evaluator_ ? evaluator_(javaScript) : Evaluation{};
  mainRunLoop().post(
      [completion = std::move(completion), answer = std::move(answer)] { completion(answer.first, answer.second); });
}

void HeadlessWebView::callJavaScript(const std::string& functionBody, Json arguments, EvaluationCompletion completion) {
  std::string names;
  std::string values;
  for (const auto& [name, value] : arguments.items()) {
    if (!names.empty()) {
      names += ',';
      values += ',';
    }
    names += name;
    if (auto written = writtenJsonText(value)) {
      values += *written;
      continue;
    }
    if (!value.is_binary()) {
      values += value.dump(-1, ' ', false, Json::error_handler_t::replace);
      continue;
    }
    values += "new Uint8Array([";
    for (std::size_t i = 0; i < value.get_binary().size(); ++i) {
      if (i > 0) values += ',';
      values += std::to_string(value.get_binary()[i]);
    }
    values += "]).buffer";
  }
  evaluateJavaScript("(function(" + names + "){" + functionBody + "\n})(" + values + ")", std::move(completion));
}

std::shared_ptr<PageAnswer<NavigationActionPolicy>> HeadlessWebView::decidePolicy(const NavigationAction& action) {
  auto answer = std::make_shared<PageAnswer<NavigationActionPolicy>>();
  // A delegate that drops the handler cancels the navigation, whereas having no delegate allows
  // it.
  auto handler = answerInto(answer, NavigationActionPolicy::Cancel);
  if (auto delegate = navigationDelegate()) {
    // Moved, not copied, so this function does not keep the handler alive and delay the fallback.
    delegate->decidePolicyForNavigationAction(*this, action, std::move(handler));
  } else {
    handler(NavigationActionPolicy::Allow);
  }
  return answer;
}

NavigationId HeadlessWebView::startProvisionalNavigation() {
  const NavigationId navigation = nextNavigation_++;
  if (auto delegate = navigationDelegate()) delegate->didStartProvisionalNavigation(*this, navigation);
  return navigation;
}

void HeadlessWebView::finishNavigation(NavigationId navigation) {
  if (auto delegate = navigationDelegate()) delegate->didFinishNavigation(*this, navigation);
}

void HeadlessWebView::failProvisionalNavigation(NavigationId navigation, const WebError& error) {
  if (auto delegate = navigationDelegate()) delegate->didFailProvisionalNavigation(*this, navigation, error);
}

void HeadlessWebView::failNavigation(NavigationId navigation, const WebError& error) {
  if (auto delegate = navigationDelegate()) delegate->didFailNavigation(*this, navigation, error);
}

void HeadlessWebView::terminateWebContentProcess() {
  if (auto delegate = navigationDelegate()) delegate->webContentProcessDidTerminate(*this);
}

void HeadlessWebView::postScriptMessage(const std::string& name, const Json& body, const FrameInfo& frame) {
  postScriptMessageText(name, body.dump(), frame);
}

void HeadlessWebView::postScriptMessageText(const std::string& name, std::string bodyText, const FrameInfo& frame,
                                            std::optional<std::string> trailingText) {
  configuration().userContentController->deliver(
      ScriptMessage{name, std::move(bodyText), frame, self(), std::move(trailingText)});
}

std::shared_ptr<HeadlessURLSchemeTask> HeadlessWebView::requestURLScheme(const URLRequest& request,
                                                                         const std::string& method) {
  auto handler = configuration().urlSchemeHandlerForURLScheme(request.url.scheme());
  if (!handler) return nullptr;
  auto task = std::make_shared<HeadlessURLSchemeTask>(request, method);
  handler->startURLSchemeTask(*this, task);
  // The handler may have ended the task already or may still be working on it; the test sees later
  // progress through this same pointer.
  return task;
}

void HeadlessWebView::stopURLSchemeTask(const std::shared_ptr<HeadlessURLSchemeTask>& task) {
  // The handler is looked up again by the task's scheme, and with none registered the call does
  // nothing.
  if (auto handler = configuration().urlSchemeHandlerForURLScheme(task->request().url.scheme())) {
    handler->stopURLSchemeTask(*this, task);
  }
}

std::shared_ptr<PageAnswer<std::monostate>> HeadlessWebView::runAlert(const std::string& message) {
  auto answer = std::make_shared<PageAnswer<std::monostate>>();
  auto handler = answerInto(answer);
  if (auto delegate = uiDelegate()) {
    delegate->runJavaScriptAlertPanel(*this, message, std::move(handler));
  } else {
    handler();
  }
  return answer;
}

std::shared_ptr<PageAnswer<bool>> HeadlessWebView::runConfirm(const std::string& message) {
  auto answer = std::make_shared<PageAnswer<bool>>();
  // A dropped handler and a missing delegate both give false. `fellBack` tells them apart: the
  // first leaves `calls` at 0, the second makes it 1.
  auto handler = answerInto(answer, false);
  if (auto delegate = uiDelegate()) {
    delegate->runJavaScriptConfirmPanel(*this, message, std::move(handler));
  } else {
    handler(false);
  }
  return answer;
}

std::shared_ptr<PageAnswer<std::optional<std::string>>> HeadlessWebView::runPrompt(
    const std::string& prompt, const std::optional<std::string>& defaultText) {
  auto answer = std::make_shared<PageAnswer<std::optional<std::string>>>();
  // The record nests two optionals: an empty outer one means no answer yet, an empty inner one
  // means the prompt was answered without text.
  auto handler = answerInto(answer, std::optional<std::string>());
  if (auto delegate = uiDelegate()) {
    delegate->runJavaScriptTextInputPanel(*this, prompt, defaultText, std::move(handler));
  } else {
    handler(std::nullopt);
  }
  return answer;
}

std::shared_ptr<WebView> HeadlessWebView::openWindow(const NavigationAction& action) {
  auto delegate = uiDelegate();
  if (!delegate) return nullptr;
  // A copy, so the link back to this view is set only on the configuration offered to the
  // delegate.
  WebViewConfiguration offered = configuration();
  offered.relatedWebView = self();
  auto created = delegate->createWebView(*this, offered, action, WindowFeatures{});
  if (created) created->loadRequest(action.request);
  return created;
}

void HeadlessWebView::closeByPage() {
  if (auto delegate = uiDelegate()) delegate->webViewDidClose(*this);
}

}  // namespace twk

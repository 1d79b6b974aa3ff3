#pragma once
// Answering the requests of a URL scheme the application registers on a web view
// configuration.
#include "platform/foundation/url.hpp"
#include "platform/web/web_error.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace twk {

class WebView;

struct URLResponse {
  Url url;
  std::string mimeType;
  // Absent when the length is not known in advance.
  std::optional<std::int64_t> expectedContentLength = {};
  std::optional<std::string> textEncodingName = {};
  // Present for an HTTP response; a plain response has neither status nor header fields.
  std::optional<int> statusCode = {};
  std::vector<std::pair<std::string, std::string>> headerFields = {};
};

// One request; the handler answers with a response, the body in pieces, then finish
// (or a failure). Calls out of that order are ignored.
class URLSchemeTask {
 public:
  virtual ~URLSchemeTask() = default;
  virtual const URLRequest& request() const = 0;
  // The request's method as the page sent it ("GET", "HEAD", ...).
  virtual std::string HTTPMethod() const = 0;
  virtual void didReceiveResponse(const URLResponse& response) = 0;
  virtual void didReceiveData(std::string_view bytes) = 0;
  // The next piece of the body is `length` bytes of the file at `path` from `offset`. The
  // web view reads them as it wants them instead of holding a copy of them all; a file it
  // cannot open, or that no longer holds those bytes when it reads them, fails the load.
  virtual void didReceiveFile(const std::string& path, std::uint64_t offset, std::uint64_t length) = 0;
  virtual void didFinish() = 0;
  virtual void didFailWithError(const WebError& error) = 0;
};

class URLSchemeHandler {
 public:
  virtual ~URLSchemeHandler() = default;
  virtual void startURLSchemeTask(WebView& webView, const std::shared_ptr<URLSchemeTask>& task) = 0;
  // The web view no longer wants the answer (the page went away).
  virtual void stopURLSchemeTask(WebView& webView, const std::shared_ptr<URLSchemeTask>& task) = 0;
};

// Schemes the web view loads by itself and that no handler may take over.
bool webViewHandlesURLScheme(std::string_view scheme);

}  // namespace twk

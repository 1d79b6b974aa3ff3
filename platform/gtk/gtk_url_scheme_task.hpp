#pragma once
// One request of an application URL scheme on WebKitGTK. The answer is collected (a
// file's bytes only as where to read them) and handed to WebKit when the handler
// finishes; a task dropped unanswered fails its request so that the page does not wait
// for ever. Main thread only.
#include "platform/gtk/gtk_scheme_body.hpp"
#include "platform/web/url_scheme_handler.hpp"

#include <optional>
#include <string>

typedef struct _WebKitURISchemeRequest WebKitURISchemeRequest;

namespace twk {

class GtkURLSchemeTask : public URLSchemeTask {
 public:
  explicit GtkURLSchemeTask(WebKitURISchemeRequest* request);
  ~GtkURLSchemeTask() override;
  GtkURLSchemeTask(const GtkURLSchemeTask&) = delete;
  GtkURLSchemeTask& operator=(const GtkURLSchemeTask&) = delete;

  const URLRequest& request() const override { return request_; }
  std::string HTTPMethod() const override { return method_; }
  void didReceiveResponse(const URLResponse& response) override;
  void didReceiveData(std::string_view bytes) override;
  void didReceiveFile(const std::string& path, std::uint64_t offset, std::uint64_t length) override;
  void didFinish() override;
  void didFailWithError(const WebError& error) override;

 private:
  void fail(const std::string& message);

  WebKitURISchemeRequest* webKitRequest_;
  URLRequest request_;
  std::string method_;
  std::optional<URLResponse> response_;
  SchemeBody body_;
  bool unreadableFile_ = false;
  bool ended_ = false;
};

}  // namespace twk

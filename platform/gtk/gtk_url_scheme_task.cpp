#include "platform/gtk/gtk_url_scheme_task.hpp"
#include "platform/foundation/rule_checks.hpp"

#include <webkit/webkit.h>

#include <string>

namespace twk {

namespace {

// A URI that does not parse becomes about:blank. When a header name repeats, the last value
// replaces the earlier ones.
URLRequest requestOf(WebKitURISchemeRequest* request) {
  URLRequest result{Url::parse(webkit_uri_scheme_request_get_uri(request)).value_or(*Url::parse("about:blank"))};
  if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
    soup_message_headers_foreach(
        headers,
        [](const char* name, const char* value, gpointer fields) {
          (*static_cast<std::map<std::string, std::string>*>(fields))[name] = value;
        },
        &result.allHTTPHeaderFields);
  }
  return result;
}

}  // namespace

// Takes a reference of its own, because the answer may come long after WebKit's callback has
// returned.
GtkURLSchemeTask::GtkURLSchemeTask(WebKitURISchemeRequest* request)
    : webKitRequest_(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request))),
      request_(requestOf(request)),
      method_(webkit_uri_scheme_request_get_http_method(request) ? webkit_uri_scheme_request_get_http_method(request)
                                                                 : "GET") {}

GtkURLSchemeTask::~GtkURLSchemeTask() {
  // Must precede the unref, since fail still uses the request.
  if (!ended_) fail("The request was dropped unanswered");
  g_object_unref(webKitRequest_);
}

void GtkURLSchemeTask::didReceiveResponse(const URLResponse& response) {
  TWK_ASSERT_MAIN_THREAD();
  if (ended_ || response_) return;
  response_ = response;
}

void GtkURLSchemeTask::didReceiveData(std::string_view bytes) {
  TWK_ASSERT_MAIN_THREAD();
  if (ended_ || !response_) return;
  body_.appendBytes(bytes);
}

void GtkURLSchemeTask::didReceiveFile(const std::string& path, std::uint64_t offset, std::uint64_t length) {
  TWK_ASSERT_MAIN_THREAD();
  if (ended_ || !response_) return;
  if (!body_.appendFile(path, offset, length)) unreadableFile_ = true;
}

void GtkURLSchemeTask::didFinish() {
  TWK_ASSERT_MAIN_THREAD();
  if (ended_ || !response_) return;
  if (unreadableFile_) return fail("The file could not be read");
  ended_ = true;
  const auto size = static_cast<gint64>(body_.size());
  g_autoptr(GInputStream) stream = body_.takeStream();
  g_autoptr(WebKitURISchemeResponse) response = webkit_uri_scheme_response_new(stream, size);
  std::string contentType = response_->mimeType;
  if (response_->textEncodingName) contentType += "; charset=" + *response_->textEncodingName;
  webkit_uri_scheme_response_set_content_type(response, contentType.c_str());
  if (response_->statusCode) {
    webkit_uri_scheme_response_set_status(response, static_cast<guint>(*response_->statusCode), nullptr);
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, value] : response_->headerFields) {
      soup_message_headers_append(headers, name.c_str(), value.c_str());
    }
    // The response takes the headers over.
    webkit_uri_scheme_response_set_http_headers(response, headers);
  }
  webkit_uri_scheme_request_finish_with_response(webKitRequest_, response);
}

void GtkURLSchemeTask::didFailWithError(const WebError& error) {
  TWK_ASSERT_MAIN_THREAD();
  if (ended_) return;
  fail(error.localizedDescription);
}

void GtkURLSchemeTask::fail(const std::string& message) {
  // Set first, so that the destructor does not answer a second time.
  ended_ = true;
  g_autoptr(GError) error = g_error_new_literal(WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_FAILED, message.c_str());
  webkit_uri_scheme_request_finish_error(webKitRequest_, error);
}

}  // namespace twk

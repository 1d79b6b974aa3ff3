#include "platform/gtk/gtk_web_backend.hpp"

#include "platform/gtk/gtk_url_scheme_task.hpp"
#include "platform/gtk/gtk_web_view.hpp"

#include <webkit/webkit.h>

namespace twk {

namespace {

// Hands a request to the scheme handler of the requesting web view's configuration.
void answerSchemeRequest(WebKitURISchemeRequest* request, gpointer) {
  auto task = std::make_shared<GtkURLSchemeTask>(request);
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  auto webView = view ? GtkWebView::wrapperOf(view) : nullptr;
  auto handler = webView ? webView->configuration().urlSchemeHandlerForURLScheme(webkit_uri_scheme_request_get_scheme(request))
                         : nullptr;
  if (!handler) {
    task->didFailWithError(WebError{"", 0, "No handler for this URL scheme", false});
    return;
  }
  handler->startURLSchemeTask(*webView, task);
}

}  // namespace

std::shared_ptr<GtkWebBackend> GtkWebBackend::install() {
  auto backend = std::make_shared<GtkWebBackend>();
  setWebBackend(backend);
  return backend;
}

GtkWebBackend::~GtkWebBackend() {
  for (auto& [key, entry] : contexts_) g_object_unref(entry.context);
}

std::shared_ptr<WebView> GtkWebBackend::makeWebView(const Rect& frame, const WebViewConfiguration& configuration) {
  auto view = std::make_shared<GtkWebView>(frame, configuration, *this);
  view->attach();
  return view;
}

WebKitWebContext* GtkWebBackend::contextFor(const std::shared_ptr<ProcessPool>& pool) {
  auto it = contexts_.find(pool.get());
  if (it == contexts_.end()) it = contexts_.emplace(pool.get(), Context{pool, webkit_web_context_new(), {}}).first;
  return it->second.context;
}

void GtkWebBackend::registerScheme(WebKitWebContext* context, const std::string& scheme) {
  for (auto& [key, entry] : contexts_) {
    if (entry.context != context || entry.schemes.contains(scheme)) continue;
    entry.schemes.insert(scheme);
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), answerSchemeRequest, nullptr, nullptr);
    // The application's own pages are a secure context, and fetch() may reach the scheme.
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
  }
}

}  // namespace twk

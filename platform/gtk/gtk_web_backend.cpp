#include "platform/gtk/gtk_web_backend.hpp"

#include "platform/foundation/bundle.hpp"
#include "platform/foundation/container.hpp"
#include "platform/gtk/gtk_url_scheme_task.hpp"
#include "platform/gtk/gtk_web_automation.hpp"
#include "platform/gtk/gtk_web_view.hpp"

#include <webkit/webkit.h>

namespace twk {

namespace {

// Hands a request to the scheme handler of the requesting web view's configuration.
void answerSchemeRequest(WebKitURISchemeRequest* request, gpointer) {
  auto task = std::make_shared<GtkURLSchemeTask>(request);
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  auto webView = view ? GtkWebView::wrapperOf(view) : nullptr;
  auto handler =
      webView ? webView->configuration().urlSchemeHandlerForURLScheme(webkit_uri_scheme_request_get_scheme(request))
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
  if (networkSession_) g_object_unref(networkSession_);
}

std::shared_ptr<WebView> GtkWebBackend::makeWebView(const Rect& frame, const WebViewConfiguration& configuration) {
  auto view = std::make_shared<GtkWebView>(GtkWebView::ConstructionKey(), frame, configuration, *this);
  view->attach();
  return view;
}

WebKitWebContext* GtkWebBackend::contextFor(const std::shared_ptr<ProcessPool>& pool) {
  auto it = contexts_.find(pool.get());
  if (it != contexts_.end()) return it->second.context;
  WebKitWebContext* context = webkit_web_context_new();
  // The web process plays media itself (GStreamer reads file: URLs there), and its
  // sandbox sees only the folders granted to it: the bundle's, read-only.
  if (auto bundle = Bundle::mainBundle()) {
    webkit_web_context_add_path_to_sandbox(context, bundle->bundlePath().c_str(), TRUE);
  }
  // Our extension is the page half's native peer in the web process (script messages and
  // evaluations), and the media player finds the application's scheme through it.
  webkit_web_context_set_web_process_extensions_directory(context, TANWICK_WEB_EXTENSIONS_DIR);
  allowWebAutomation(context);
  return contexts_.emplace(pool.get(), Context{pool, context, {}}).first->second.context;
}

WebKitNetworkSession* GtkWebBackend::networkSession() {
  if (networkSession_) return networkSession_;
  auto container = Container::current();
  if (!container) {
    networkSession_ = webkit_network_session_new_ephemeral();
    return networkSession_;
  }
  const std::string data = container->libraryDirectory() + "/WebKit";
  networkSession_ = webkit_network_session_new(data.c_str(), (container->cachesDirectory() + "/WebKit").c_str());
  webkit_cookie_manager_set_persistent_storage(webkit_network_session_get_cookie_manager(networkSession_),
                                               (data + "/cookies.sqlite").c_str(),
                                               WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  return networkSession_;
}

void GtkWebBackend::registerScheme(WebKitWebContext* context, const std::string& scheme) {
  for (auto& [key, entry] : contexts_) {
    if (entry.context != context || entry.schemes.contains(scheme)) continue;
    entry.schemes.insert(scheme);
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), answerSchemeRequest, nullptr, nullptr);
    // The first scheme is the application's (a view asks for its scheme before any page
    // loads, so before the web process starts): its media is read from the web folder.
    if (entry.schemes.size() == 1) {
      auto bundle = Bundle::mainBundle();
      const std::string www = bundle ? bundle->bundlePath() + "/www" : std::string();
      webkit_web_context_set_web_process_extensions_initialization_user_data(
          context, g_variant_new("(ss)", scheme.c_str(), www.c_str()));
      // WebKit's media player takes only the URL schemes it knows, and those this
      // setting of its web processes adds.
      const char* allowed = g_getenv("WEBKIT_GST_ALLOWED_URI_PROTOCOLS");
      const std::string protocols = allowed && *allowed ? std::string(allowed) + "," + scheme : scheme;
      g_setenv("WEBKIT_GST_ALLOWED_URI_PROTOCOLS", protocols.c_str(), TRUE);
    }
    // The application's own pages are a secure context, and fetch() may reach the scheme.
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
  }
}

}  // namespace twk

#include "platform/gtk/gtk_web_backend.hpp"

#include "platform/foundation/bundle.hpp"
#include "platform/foundation/container.hpp"
#include "platform/foundation/log.hpp"
#include "platform/glib/glib_box.hpp"
#include "platform/gtk/gtk_downloads.hpp"
#include "platform/gtk/gtk_dropped_files.hpp"
#include "platform/gtk/gtk_url_scheme_task.hpp"
#include "platform/gtk/gtk_web_automation.hpp"
#include "platform/gtk/gtk_web_view.hpp"
#include "platform/gtk/program_layout.hpp"
#include "platform/web_extension/script_peer_wire.hpp"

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
  if (gtkAnswerDroppedFileRequest(*task)) return;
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
  for (auto& [rules, entry] : filters_) {
    if (entry.filter) webkit_user_content_filter_unref(entry.filter);
  }
  if (filterStore_) g_object_unref(filterStore_);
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
  webkit_web_context_set_web_process_extensions_directory(context, webExtensionsDirectory().c_str());
  allowWebAutomation(context);
  return contexts_.emplace(pool.get(), Context{pool, context, {}}).first->second.context;
}

WebKitNetworkSession* GtkWebBackend::networkSession() {
  if (networkSession_) return networkSession_;
  auto container = Container::current();
  if (!container) {
    networkSession_ = webkit_network_session_new_ephemeral();
    gtkSaveDownloads(networkSession_);
    return networkSession_;
  }
  const std::string data = container->libraryDirectory() + "/WebKit";
  networkSession_ = webkit_network_session_new(data.c_str(), (container->cachesDirectory() + "/WebKit").c_str());
  webkit_cookie_manager_set_persistent_storage(webkit_network_session_get_cookie_manager(networkSession_),
                                               (data + "/cookies.sqlite").c_str(),
                                               WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  gtkSaveDownloads(networkSession_);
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
          context, g_variant_new(script_peer_wire::kInitialisationDataType, scheme.c_str(), www.c_str()));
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

// What a load or compilation under way needs when it ends: the backend (weakly: it may
// outlive it), the rules and the name they are kept under.
struct GtkWebBackend::Compilation {
  std::weak_ptr<GtkWebBackend> backend;
  std::string rules;
  std::string identifier;
  bool inFolderOfItsOwn = false;
};

void GtkWebBackend::contentFilterFor(const std::string& rules, FilterReady ready) {
  auto [place, isNew] = filters_.try_emplace(rules);
  Filter& entry = place->second;
  if (entry.filter || entry.failed) {
    ready(entry.filter);
    return;
  }
  entry.waiting.push_back(std::move(ready));
  if (!isNew) return;
  if (!filterStore_) {
    // Compiling takes WebKit a good part of a second, so the compiled rules are kept from
    // one run to the next, under a name made from their text. Never in the container,
    // where a page writes files: compiled rules it put there would be the ones obeyed.
    const std::string path = std::string(g_get_user_cache_dir()) + "/tanwick/ContentRuleLists";
    filterStore_ = webkit_user_content_filter_store_new(path.c_str());
  }
  g_autofree char* digest = g_compute_checksum_for_string(G_CHECKSUM_SHA256, rules.c_str(), rules.size());
  const std::string identifier = std::string("tanwick-") + digest;
  webkit_user_content_filter_store_load(filterStore_, identifier.c_str(), nullptr, filterLoaded,
                                        glib::boxed(Compilation{weak_from_this(), rules, identifier}));
}

void GtkWebBackend::filterLoaded(GObject* store, GAsyncResult* result, gpointer data) {
  auto compilation = glib::takeBoxed<Compilation>(data);
  WebKitUserContentFilter* filter =
      webkit_user_content_filter_store_load_finish(WEBKIT_USER_CONTENT_FILTER_STORE(store), result, nullptr);
  if (filter) return filterReady(*compilation, filter, nullptr);
  // Not kept yet, or kept by another version of WebKit.
  compile(WEBKIT_USER_CONTENT_FILTER_STORE(store), std::move(compilation));
}

void GtkWebBackend::compile(WebKitUserContentFilterStore* store, std::unique_ptr<Compilation> compilation) {
  g_autoptr(GBytes) source = g_bytes_new(compilation->rules.data(), compilation->rules.size());
  const std::string identifier = compilation->identifier;
  webkit_user_content_filter_store_save(store, identifier.c_str(), source, nullptr, filterCompiled,
                                        compilation.release());
}

void GtkWebBackend::filterCompiled(GObject* store, GAsyncResult* result, gpointer data) {
  auto compilation = glib::takeBoxed<Compilation>(data);
  g_autoptr(GError) error = nullptr;
  WebKitUserContentFilter* filter =
      webkit_user_content_filter_store_save_finish(WEBKIT_USER_CONTENT_FILTER_STORE(store), result, &error);
  if (!filter && !compilation->inFolderOfItsOwn) {
    // The cache folder cannot be written: a folder of this run's own does as well.
    g_autofree char* folder = g_dir_make_tmp("tanwick-content-rules-XXXXXX", nullptr);
    if (folder) {
      compilation->inFolderOfItsOwn = true;
      g_autoptr(WebKitUserContentFilterStore) temporary = webkit_user_content_filter_store_new(folder);
      return compile(temporary, std::move(compilation));
    }
  }
  filterReady(*compilation, filter, error);
}

void GtkWebBackend::filterReady(const Compilation& compilation, WebKitUserContentFilter* filter, const GError* error) {
  auto self = compilation.backend.lock();
  if (!self) {
    if (filter) webkit_user_content_filter_unref(filter);
    return;
  }
  Filter& entry = self->filters_[compilation.rules];
  entry.filter = filter;
  entry.failed = filter == nullptr;
  if (!filter) log("Could not compile the web view's content rules: %@", std::string(error ? error->message : ""));
  auto waiting = std::move(entry.waiting);
  entry.waiting.clear();
  for (auto& ready : waiting) ready(filter);
}

}  // namespace twk

#pragma once
// The WebKitGTK web backend: one WebKitWebContext per process pool, with the URL
// schemes of every configuration registered on it and routed to the handler of the
// requesting web view's configuration; and one WebKitNetworkSession for the
// application's data container, so that its web storage, cookies and HTTP cache live
// in that container and nowhere else.
#include "platform/web/web_backend.hpp"

#include <gio/gio.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitNetworkSession WebKitNetworkSession;
typedef struct _WebKitUserContentFilter WebKitUserContentFilter;
typedef struct _WebKitUserContentFilterStore WebKitUserContentFilterStore;

namespace twk {

class GtkWebBackend : public WebBackend, public std::enable_shared_from_this<GtkWebBackend> {
 public:
  // Makes a fresh backend the installed one and returns it. GTK must be initialised.
  static std::shared_ptr<GtkWebBackend> install();
  ~GtkWebBackend() override;

  std::shared_ptr<WebView> makeWebView(const Rect& frame, const WebViewConfiguration& configuration) override;

  // The web context of a process pool, made on first use.
  WebKitWebContext* contextFor(const std::shared_ptr<ProcessPool>& pool);
  // The session of the current data container, made on first use: website data in
  // Library/WebKit, the HTTP cache in Library/Caches/WebKit, cookies in an SQLite file
  // beside the website data. Without a container nothing is kept (an ephemeral session).
  WebKitNetworkSession* networkSession();
  // Routes requests for the scheme on that context to the web views' handlers.
  void registerScheme(WebKitWebContext* context, const std::string& scheme);
  // The content filter WebKit compiles from `rules` (a content rule list), compiled once
  // and kept across runs; `ready` hears it, at once when it is there, or null when it
  // cannot be compiled (logged). Main thread.
  using FilterReady = std::function<void(WebKitUserContentFilter*)>;
  void contentFilterFor(const std::string& rules, FilterReady ready);

 private:
  struct Filter {
    WebKitUserContentFilter* filter = nullptr;
    bool failed = false;
    std::vector<FilterReady> waiting;
  };
  static void filterLoaded(GObject* store, GAsyncResult* result, gpointer data);
  static void filterCompiled(GObject* store, GAsyncResult* result, gpointer data);
  struct Compilation;
  static void compile(WebKitUserContentFilterStore* store, std::unique_ptr<Compilation> compilation);
  static void filterReady(const Compilation& compilation, WebKitUserContentFilter* filter, const GError* error);

  struct Context {
    std::shared_ptr<ProcessPool> pool;  // kept so that the key stays unique
    WebKitWebContext* context;
    std::set<std::string> schemes;
  };
  std::map<const ProcessPool*, Context> contexts_;
  WebKitNetworkSession* networkSession_ = nullptr;
  WebKitUserContentFilterStore* filterStore_ = nullptr;
  std::map<std::string, Filter> filters_;
};

}  // namespace twk

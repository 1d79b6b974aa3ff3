#pragma once
// The WebKitGTK web backend: one WebKitWebContext per process pool, with the URL
// schemes of every configuration registered on it and routed to the handler of the
// requesting web view's configuration; and one WebKitNetworkSession for the
// application's data container, so that its web storage, cookies and HTTP cache live
// in that container and nowhere else.
#include "platform/web/web_backend.hpp"

#include <map>
#include <memory>
#include <set>
#include <string>

typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitNetworkSession WebKitNetworkSession;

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

 private:
  struct Context {
    std::shared_ptr<ProcessPool> pool;  // kept so that the key stays unique
    WebKitWebContext* context;
    std::set<std::string> schemes;
  };
  std::map<const ProcessPool*, Context> contexts_;
  WebKitNetworkSession* networkSession_ = nullptr;
};

}  // namespace twk

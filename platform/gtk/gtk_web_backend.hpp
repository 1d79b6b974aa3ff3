#pragma once
// The WebKitGTK web backend: one WebKitWebContext per process pool, with the URL
// schemes of every configuration registered on it and routed to the handler of the
// requesting web view's configuration.
#include "platform/web/web_backend.hpp"

#include <map>
#include <memory>
#include <set>
#include <string>

typedef struct _WebKitWebContext WebKitWebContext;

namespace twk {

class GtkWebBackend : public WebBackend, public std::enable_shared_from_this<GtkWebBackend> {
 public:
  // Makes a fresh backend the installed one and returns it. GTK must be initialised.
  static std::shared_ptr<GtkWebBackend> install();
  ~GtkWebBackend() override;

  std::shared_ptr<WebView> makeWebView(const Rect& frame, const WebViewConfiguration& configuration) override;

  // The web context of a process pool, made on first use.
  WebKitWebContext* contextFor(const std::shared_ptr<ProcessPool>& pool);
  // Routes requests for the scheme on that context to the web views' handlers.
  void registerScheme(WebKitWebContext* context, const std::string& scheme);

 private:
  struct Context {
    std::shared_ptr<ProcessPool> pool;  // kept so that the key stays unique
    WebKitWebContext* context;
    std::set<std::string> schemes;
  };
  std::map<const ProcessPool*, Context> contexts_;
};

}  // namespace twk

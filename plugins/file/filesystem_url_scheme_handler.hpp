#pragma once
// Serves twkfile URLs to a web view: each request is loaded by a
// TWKFilesystemURLProtocol on a worker thread (the disk never holds up the main
// thread) and its response, body pieces and end are handed back to the request on
// the main thread, in order. A file on disk goes to the request as its range, which the
// web view reads as it wants it. A request the web view stops hears nothing more.
//
// The application's own pages (served by another scheme handler of the same web view,
// the application scheme) may read the answers from script across origins; the answer
// names that one origin. Pages of any other origin can only show them.
#include "platform/web/url_scheme_handler.hpp"

#include <map>
#include <memory>

class TWKFilesystemURLSchemeHandler : public twk::URLSchemeHandler,
                                      public std::enable_shared_from_this<TWKFilesystemURLSchemeHandler> {
 public:
  void startURLSchemeTask(twk::WebView& webView, const std::shared_ptr<twk::URLSchemeTask>& task) override;
  void stopURLSchemeTask(twk::WebView& webView, const std::shared_ptr<twk::URLSchemeTask>& task) override;

  // Requests started and not yet ended or stopped.
  std::size_t loadsInProgress() const { return loads_.size(); }

 private:
  class Load;

  std::map<const twk::URLSchemeTask*, std::shared_ptr<Load>> loads_;
};

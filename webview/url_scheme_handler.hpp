#pragma once
// Serves the application scheme (app://localhost/...): files of the web folder, the
// start page for every extension-less path (client-side routes), and the files of the
// application's data container and bundle behind "/_app_file_" (any other path is
// refused with 403). Audio and video files are served in the byte ranges the player
// asks for, so that it can seek. HEAD requests get the answer without its body.
#include "platform/web/url_scheme_handler.hpp"

#include <memory>
#include <string>

class TWKViewController;

class TWKURLSchemeHandler : public twk::URLSchemeHandler {
 public:
  // initWithVC: the host is read at each request (web folder, scheme, start page). It
  // is held weakly: the host owns the engine, whose web view holds this handler.
  explicit TWKURLSchemeHandler(std::weak_ptr<TWKViewController> viewController);

  void startURLSchemeTask(twk::WebView& webView, const std::shared_ptr<twk::URLSchemeTask>& task) override;
  // Every task is answered inside the start call: nothing is left to stop.
  void stopURLSchemeTask(twk::WebView&, const std::shared_ptr<twk::URLSchemeTask>&) override {}

  // The MIME type for a file name extension: "text/html" without one,
  // "application/octet-stream" for one nobody knows.
  static std::string getMimeType(const std::string& fileExtension);
  static bool isMediaExtension(const std::string& pathExtension);

 private:
  std::weak_ptr<TWKViewController> viewController_;
};

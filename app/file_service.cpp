#include "app/file_service.hpp"

#include "plugins/file/file_directories.hpp"
#include "plugins/file/filesystem_url_scheme_handler.hpp"
#include "webview/web_view_engine.hpp"

void connectFileService(const twk::Container& container, const twk::Bundle& bundle) {
  TWKFileDirectories::setCurrent(TWKFileDirectories::inContainer(container.homeDirectory(), bundle.bundlePath()));
  // Pages show and fetch the service's files through twkfile URLs.
  TWKWebViewEngine::registerURLSchemeHandler("twkfile", std::make_shared<TWKFilesystemURLSchemeHandler>());
}

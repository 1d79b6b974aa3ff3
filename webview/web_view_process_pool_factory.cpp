#include "webview/web_view_process_pool_factory.hpp"

TWKWebViewProcessPoolFactory& TWKWebViewProcessPoolFactory::sharedFactory() {
  // A function-local static is made exactly once, even when first used from several threads.
  static TWKWebViewProcessPoolFactory factory;
  return factory;
}

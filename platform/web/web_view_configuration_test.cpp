#include "platform/web/web_view_configuration.hpp"

#include <gtest/gtest.h>

namespace {
struct NoAnswer : twk::URLSchemeHandler {
  void startURLSchemeTask(twk::WebView&, const std::shared_ptr<twk::URLSchemeTask>&) override {}
  void stopURLSchemeTask(twk::WebView&, const std::shared_ptr<twk::URLSchemeTask>&) override {}
};
}  // namespace

TEST(WebViewConfiguration, SchemeHandlersOnlyForSchemesTheWebViewDoesNotHandle) {
  twk::WebViewConfiguration configuration;
  auto handler = std::make_shared<NoAnswer>();
  EXPECT_TRUE(configuration.setURLSchemeHandler(handler, "app"));
  EXPECT_FALSE(configuration.setURLSchemeHandler(std::make_shared<NoAnswer>(), "app")) << "taken";
  // The handler is valid and these names are not in the map, so each refusal comes from the
  // built-in check; "HTTPS" shows that letter case does not get around it.
  for (const char* builtIn : {"http", "HTTPS", "file", "about", "data", "blob"}) {
    EXPECT_FALSE(configuration.setURLSchemeHandler(handler, builtIn)) << builtIn;
  }
  EXPECT_EQ(configuration.urlSchemeHandlerForURLScheme("app"), handler);
  // Lookup needs the whole name: "myapp" does not match "app" by its ending.
  EXPECT_EQ(configuration.urlSchemeHandlerForURLScheme("myapp"), nullptr);
}

TEST(WebViewConfiguration, CopiesShareTheContentControllerAndThePool) {
  twk::WebViewConfiguration configuration;
  twk::WebViewConfiguration copy = configuration;
  // These compare pointers, so equality means the same object and not just equal contents.
  EXPECT_EQ(copy.userContentController, configuration.userContentController);
  EXPECT_EQ(copy.processPool, configuration.processPool);
}

TEST(WebViewConfiguration, ADesktopWebViewPlaysVideoInThePage) {
  EXPECT_TRUE(twk::WebViewConfiguration().allowsInlineMediaPlayback);
}

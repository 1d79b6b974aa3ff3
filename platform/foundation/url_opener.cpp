/*
 * Passes URLs to GIO's default handlers through one replaceable opener, created on first use.
 */
#include "platform/foundation/url_opener.hpp"

#include <gio/gio.h>

namespace twk {

namespace {

class DesktopURLOpener : public URLOpener {
 public:
  void openURL(const Url& url) override {
    GError* error = nullptr;
    g_app_info_launch_default_for_uri(url.absoluteString().c_str(), nullptr, &error);
    // A failed launch allocates the GError, which has to be freed here; with no error this does
    // nothing.
    g_clear_error(&error);
  }
};

std::shared_ptr<URLOpener>& sharedOpener() {
  static std::shared_ptr<URLOpener> opener = std::make_shared<DesktopURLOpener>();
  return opener;
}

}  // namespace

URLOpener& URLOpener::shared() { return *sharedOpener(); }

std::shared_ptr<URLOpener> URLOpener::setShared(std::shared_ptr<URLOpener> opener) {
  // The slot stays empty until the next line refills it.
  auto previous = std::move(sharedOpener());
  sharedOpener() = opener ? std::move(opener) : std::make_shared<DesktopURLOpener>();
  return previous;
}

}  // namespace twk

#pragma once
// Hands URLs to the system, which opens each in the application registered for its
// scheme: a browser for web addresses, the mail program for mailto:, and so on.
#include "platform/foundation/url.hpp"

#include <memory>

namespace twk {

class URLOpener {
 public:
  virtual ~URLOpener() = default;
  // Whether the system manages to open it is not reported back.
  virtual void openURL(const Url& url) = 0;

  // The opener of the process: the desktop's default handlers, as xdg-open picks them,
  // unless replaced. Main thread only.
  static URLOpener& shared();
  // Replaces the shared opener (tests install a recording one); returns the previous one.
  static std::shared_ptr<URLOpener> setShared(std::shared_ptr<URLOpener> opener);
};

}  // namespace twk

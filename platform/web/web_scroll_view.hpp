#pragma once
// The scroll view of a web view: the page's own scrolling, driven from the model.
// Switching scrolling off pins the page at its top-left corner (every scroll of the page
// is undone at once) until it is switched on again; moving the content offset scrolls
// the page there. The page scrolls on its own as well, so scrolling to the top always
// asks the page, wherever the model's offset stands.
#include "platform/ui/scroll_view.hpp"

#include <memory>

namespace twk {

class WebView;

class WebScrollView : public ScrollView {
 public:
  explicit WebScrollView(std::weak_ptr<WebView> webView) : webView_(std::move(webView)) {}

  void setContentOffset(Point offset) override;
  void setScrollEnabled(bool enabled) override;

 protected:
  void scrollToTop() override;

 private:
  std::weak_ptr<WebView> webView_;
};

}  // namespace twk

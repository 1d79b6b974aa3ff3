#include "platform/ui/scroll_view.hpp"

namespace twk {

void ScrollView::setContentOffset(Point offset) {
  if (offset == contentOffset_) return;
  contentOffset_ = offset;
  if (auto observer = delegate()) observer->scrollViewDidScroll(*this);
}

void ScrollView::scrollToTopForStatusBarTap() {
  auto observer = delegate();
  if (observer && !observer->scrollViewShouldScrollToTop(*this)) return;
  scrollToTop();
}

void ScrollView::scrollToTop() { setContentOffset({contentOffset_.x, 0}); }

}  // namespace twk

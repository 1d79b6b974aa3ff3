#pragma once
// A view whose content may be larger than itself and is scrolled inside it; a web view
// shows its page in one.
#include "platform/ui/view.hpp"

#include <memory>

namespace twk {

class ScrollView;

// What a scroll view asks and tells its delegate; the defaults are the platform's.
class ScrollViewDelegate {
 public:
  virtual ~ScrollViewDelegate() = default;
  // A tap on the status bar asks the scroll view to scroll to the top.
  virtual bool scrollViewShouldScrollToTop(ScrollView&) { return true; }
  virtual void scrollViewDidScroll(ScrollView&) {}
};

class ScrollView : public View {
 public:
  using View::View;

  Point contentOffset() const { return contentOffset_; }
  // Tells the delegate when the view scrolled.
  virtual void setContentOffset(Point offset);
  Size contentSize() const { return contentSize_; }
  void setContentSize(Size size) { contentSize_ = size; }
  bool isScrollEnabled() const { return scrollEnabled_; }
  virtual void setScrollEnabled(bool enabled) { scrollEnabled_ = enabled; }
  // Whether a tap on the status bar scrolls this view to the top (the platform offers
  // the tap only when exactly one visible scroll view says so).
  bool scrollsToTop() const { return scrollsToTop_; }
  void setScrollsToTop(bool scrolls) { scrollsToTop_ = scrolls; }

  // Not kept alive by the scroll view.
  std::shared_ptr<ScrollViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<ScrollViewDelegate> delegate) { delegate_ = std::move(delegate); }

  // What a status-bar tap does: scrolls to the top unless the delegate refuses.
  void scrollToTopForStatusBarTap();

 protected:
  // Moves the content to its top, keeping its horizontal offset.
  virtual void scrollToTop();

 private:
  Point contentOffset_;
  Size contentSize_;
  bool scrollEnabled_ = true;
  bool scrollsToTop_ = true;
  std::weak_ptr<ScrollViewDelegate> delegate_;
};

}  // namespace twk

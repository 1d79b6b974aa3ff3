#pragma once
// A rectangle of the window with its own content and subviews.
#include "platform/ui/geometry.hpp"

#include <memory>
#include <vector>

namespace twk {

class View : public std::enable_shared_from_this<View> {
 public:
  virtual ~View() = default;

  // The view's scroll view when it has one (a web view does), else null.
  virtual std::shared_ptr<View> scrollView() { return nullptr; }
};

}  // namespace twk

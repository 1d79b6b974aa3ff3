#pragma once
// A view whose content may be larger than itself and is scrolled inside it; a web view
// shows its page in one.
#include "platform/ui/view.hpp"

namespace twk {

class ScrollView : public View {
 public:
  using View::View;
};

}  // namespace twk

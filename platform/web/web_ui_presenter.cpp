#include "platform/web/web_ui_presenter.hpp"

#include <cstdio>
#include <cstdlib>

namespace twk {

namespace {
std::shared_ptr<WebUIPresenter>& installed() {
  static std::shared_ptr<WebUIPresenter> presenter;
  return presenter;
}
}  // namespace

WebUIPresenter& webUIPresenter() {
  auto& presenter = installed();
  if (!presenter) {
    std::fputs("No web UI presenter installed\n", stderr);
    std::abort();
  }
  return *presenter;
}

void setWebUIPresenter(std::shared_ptr<WebUIPresenter> presenter) { installed() = std::move(presenter); }

}  // namespace twk

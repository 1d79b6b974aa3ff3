/*
 * Holds the program's one presenter in a slot that the setter fills and the getter reads.
 */
#include "platform/web/web_ui_presenter.hpp"

#include "platform/foundation/installed.hpp"

namespace twk {

namespace {
Installed<WebUIPresenter> installed("web UI presenter");
}  // namespace

WebUIPresenter& webUIPresenter() { return installed.get(); }

void setWebUIPresenter(std::shared_ptr<WebUIPresenter> presenter) { installed.set(std::move(presenter)); }

}  // namespace twk

#include "platform/gtk/gtk_window_closing.hpp"

#include "platform/glib/glib_box.hpp"

#include <webkit/webkit.h>

#include <memory>
#include <utility>

namespace twk {
namespace {

constexpr const char* kCloserKey = "tanwick-page-closer";

class PageCloser {
 public:
  PageCloser(WebKitWebView* view, std::function<void()> close) : close_(std::move(close)) {
    g_weak_ref_init(&view_, view);
    g_signal_connect(view, "close", G_CALLBACK(pageLetGo), this);
  }
  ~PageCloser() {
    if (WebKitWebView* view = heldView()) {
      g_signal_handlers_disconnect_by_data(view, this);
      g_object_unref(view);
    }
    g_weak_ref_clear(&view_);
  }
  PageCloser(const PageCloser&) = delete;
  PageCloser& operator=(const PageCloser&) = delete;

  bool ask() {
    WebKitWebView* view = heldView();
    if (!view) return false;
    const bool answers = webkit_web_view_get_is_web_process_responsive(view);
    asked_ = answers;
    if (answers) webkit_web_view_try_close(view);
    g_object_unref(view);
    return answers;
  }

 private:
  // A new reference to the view, or null once it has gone.
  WebKitWebView* heldView() { return WEBKIT_WEB_VIEW(g_weak_ref_get(&view_)); }

  static void pageLetGo(WebKitWebView*, PageCloser* self) {
    // Only a close the window asked for closes it.
    if (!self->asked_) return;
    self->asked_ = false;
    self->close_();
  }

  GWeakRef view_;
  std::function<void()> close_;
  bool asked_ = false;
};

}  // namespace

void gtkCloseWindowThroughPage(GtkWindow* window, WebKitWebView* view, std::function<void()> close) {
  glib::attach(window, kCloserKey, std::make_unique<PageCloser>(view, std::move(close)));
}

bool gtkAskPageToCloseWindow(GtkWindow* window) {
  auto* closer = glib::attached<PageCloser>(window, kCloserKey);
  return closer && closer->ask();
}

}  // namespace twk

#pragma once
// Pictures of views on screen. The page is what WebKit last drew of the view's (last) web
// view, asked for with webkit_web_view_get_snapshot; it is laid where the web view sits on
// the view's background colour. Snapshots still under way when the owner goes are
// cancelled and never answered.
#include "platform/ui/ui_backend.hpp"

#include <functional>

typedef struct _GCancellable GCancellable;

namespace twk {

class View;

class GtkViewSnapshots {
 public:
  GtkViewSnapshots();
  ~GtkViewSnapshots();
  GtkViewSnapshots(const GtkViewSnapshots&) = delete;
  GtkViewSnapshots& operator=(const GtkViewSnapshots&) = delete;

  // `done` runs on the main thread: NotDrawable for a view without a web view shown in a
  // window, Failed when WebKit could not draw the page.
  void take(View& view, std::function<void(SnapshotOutcome outcome)> done);

 private:
  GCancellable* cancellable_;
};

}  // namespace twk

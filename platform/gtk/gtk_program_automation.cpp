#include "platform/gtk/gtk_program_automation.hpp"

#include "platform/foundation/log.hpp"
#include "platform/foundation/run_loop.hpp"
#include "platform/glib/glib_box.hpp"
#include "platform/gtk/gtk_development.hpp"
#include "platform/gtk/gtk_view_backing.hpp"
#include "platform/gtk/gtk_web_automation.hpp"
#include "platform/gtk/gtk_web_view.hpp"
#include "platform/gtk/gtk_widget_png.hpp"
#include "platform/ui/window.hpp"

#include <webkit/webkit.h>

#include <memory>

namespace twk {
namespace {

// How often a window waiting for its screenshot is looked at, and how long it must
// have been still: the web content draws a little after the page has changed.
constexpr double kStillnessCheckSeconds = 0.1;
constexpr double kSettleSeconds = 0.3;
// How many frames the screenshot waits for one that has a picture of the page.
constexpr int kScreenshotFrames = 120;

bool anyViewAnimating(const View& view) {
  if (GtkViewBacking::isAnimating(view)) return true;
  for (const auto& subview : view.subviews())
    if (anyViewAnimating(*subview)) return true;
  return false;
}

}  // namespace

struct GtkProgramAutomation::State : std::enable_shared_from_this<GtkProgramAutomation::State> {
  GtkProgramOptions options;
  std::function<void(int)> quit;
  bool screenshotStarted = false;
  bool ended = false;

  void end(int status) {
    if (ended) return;
    ended = true;
    // Not inside the signal that brought us here: the application ends on a turn of its own.
    mainRunLoop().post([quit = quit, status] { quit(status); });
  }

  void titleChanged(WebKitWebView* view, const std::string& title, const std::weak_ptr<Window>& window) {
    if (options.exitWhenTitle && title == *options.exitWhenTitle) {
      twk::log("The page's title is '%@': the program ends as asked.", title);
      end(0);
    }
    if (options.screenshotPath && title == kScreenshotReadyTitle && !screenshotStarted) {
      screenshotStarted = true;
      afterPagePainted(view, window);
    }
  }

  // The title reaches this process before the page's last changes are painted: on a busy
  // machine the window may show a state seconds old. Two animation frames of the page
  // later, the frame with everything the page did before its title has been drawn.
  void afterPagePainted(WebKitWebView* view, const std::weak_ptr<Window>& window) {
    struct Pending {
      std::weak_ptr<State> state;
      std::weak_ptr<Window> window;
    };
    static constexpr const char* kTwoFrames =
        "return new Promise(function (painted) {"
        "  requestAnimationFrame(function () { requestAnimationFrame(painted); });"
        "});";
    webkit_web_view_call_async_javascript_function(
        view, kTwoFrames, -1, nullptr, nullptr, nullptr, nullptr,
        +[](GObject* source, GAsyncResult* result, gpointer data) {
          auto pending = glib::takeBoxed<Pending>(data);
          // A page that cannot run the script still gets its screenshot.
          g_autoptr(GError) error = nullptr;
          g_autoptr(JSCValue) value =
              webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
          if (auto state = pending->state.lock()) state->waitUntilStill(pending->window, 0);
        },
        glib::boxed(Pending{weak_from_this(), window}));
  }

  void waitUntilStill(const std::weak_ptr<Window>& window, double stillFor) {
    auto held = window.lock();
    if (!held || ended) return;
    stillFor = anyViewAnimating(*held) ? 0 : stillFor + kStillnessCheckSeconds;
    std::weak_ptr<State> self = weak_from_this();
    mainRunLoop().postDelayed(kStillnessCheckSeconds, [self, window, stillFor] {
      auto state = self.lock();
      if (!state) return;
      if (stillFor >= kSettleSeconds) {
        state->saveScreenshot(window);
      } else {
        state->waitUntilStill(window, stillFor);
      }
    });
  }

  void saveScreenshot(const std::weak_ptr<Window>& window) {
    auto held = window.lock();
    auto backing = held ? std::dynamic_pointer_cast<GtkViewBacking>(held->backing()) : nullptr;
    // The window's content: its view tree, and the status bar over it.
    GtkWidget* content = backing ? backing->widget() : nullptr;
    if (GtkWidget* parent = content ? gtk_widget_get_parent(content) : nullptr; parent && GTK_IS_OVERLAY(parent))
      content = parent;
    if (!content) {
      screenshotFailed("the window is gone");
      return;
    }
    // Drawn afresh between frames, a web view that animates (a spinner that never stops)
    // has no picture to give; right after a frame has been painted, the picture of that
    // frame is still the widget's own. So the screenshot is taken then, from the first
    // painted frame that has one.
    GdkFrameClock* clock = gtk_widget_get_frame_clock(content);
    if (!clock) {
      screenshotFailed("the window is not on screen");
      return;
    }
    struct Attempt {
      std::weak_ptr<State> state;
      GtkWidget* content = nullptr;
      GdkFrameClock* clock = nullptr;
      int framesLeft = kScreenshotFrames;
    };
    g_object_ref(content);
    glib::connect(
        clock, "after-paint", G_CALLBACK(+[](GdkFrameClock* clock, gpointer data) {
          auto& attempt = glib::unboxed<Attempt>(data);
          auto state = attempt.state.lock();
          bool done = !state || state->ended;
          if (!done) {
            const auto saved = saveWidgetAsPNG(attempt.content, *state->options.screenshotPath);
            if (saved) {
              twk::log("Screenshot saved to %@", *state->options.screenshotPath);
              state->end(0);
              done = true;
            } else if (saved.error().cause != WidgetPNGError::Cause::DrawsNothing || --attempt.framesLeft <= 0) {
              state->screenshotFailed(saved.error().description);
              done = true;
            }
          }
          if (done) {
            g_object_unref(attempt.content);
            g_signal_handlers_disconnect_by_data(clock, data);
          } else {
            gtk_widget_queue_draw(attempt.content);
          }
        }),
        Attempt{weak_from_this(), content, clock});
    gtk_widget_queue_draw(content);
  }

  void screenshotFailed(const std::string& error) {
    twk::log("The screenshot could not be saved to %@: %@", *options.screenshotPath, error);
    end(1);
  }
};

GtkProgramAutomation::GtkProgramAutomation(GtkProgramOptions options, std::function<void(int status)> quit)
    : state_(std::make_shared<State>()) {
  state_->options = std::move(options);
  state_->quit = std::move(quit);
}

GtkProgramAutomation::~GtkProgramAutomation() = default;

void GtkProgramAutomation::applicationLaunched() {
  if (!state_->options.exitAfterSeconds) return;
  std::weak_ptr<State> self = state_;
  const double seconds = *state_->options.exitAfterSeconds;
  mainRunLoop().postDelayed(seconds, [self, seconds] {
    auto state = self.lock();
    if (!state || state->ended) return;
    twk::log("The program ends after %@ seconds, as asked.", seconds);
    state->end(1);
  });
}

void GtkProgramAutomation::watchWebView(GtkWebView& webView, const std::shared_ptr<Window>& window) {
  offerWebViewToAutomation(webView.webKitWebView());
  if (state_->options.developmentWebFolder)
    startDevelopment(webView.webKitWebView(), *state_->options.developmentWebFolder);
  if (!state_->options.exitWhenTitle && !state_->options.screenshotPath) return;
  struct Watch {
    std::weak_ptr<State> state;
    std::weak_ptr<Window> window;
  };
  glib::connect(webView.webKitWebView(), "notify::title",
                G_CALLBACK(+[](WebKitWebView* view, GParamSpec*, gpointer data) {
                  auto& watch = glib::unboxed<Watch>(data);
                  const char* title = webkit_web_view_get_title(view);
                  if (auto state = watch.state.lock(); state && title) state->titleChanged(view, title, watch.window);
                }),
                Watch{state_, window});
}

}  // namespace twk

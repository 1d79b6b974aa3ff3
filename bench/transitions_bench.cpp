// The page transitions' drawing on a real WebKitGTK view in a presented window, each
// figure against a baseline measured in the same run:
//   (a) the time from asking for a transition to its first animated frame on screen (the
//       picture of the page taken, laid over the web view, the animation begun), against
//       a bare webkit_web_view_get_snapshot of the same view;
//   (b) the frames per second the window's frame clock draws while each kind of
//       transition runs, against the frames it draws while a plain view's alpha is
//       animated for as long;
//   (c) the resident memory that pictures of the page laid over it cost: taken one at a
//       time, each taken off before the next (as the page transitions now lay them),
//       against as many asked for at once and all kept until the last is drawn, and what
//       stays resident after they are let go.
// Figures are printed, never asserted. Needs a display: without one the program runs
// itself again under xvfb-run.
#include "bench/web_bench_support.hpp"
#include "platform/foundation/run_loop.hpp"
#include "platform/gtk/gtk_view_backing.hpp"
#include "platform/gtk/gtk_web_view.hpp"
#include "platform/ui/animation.hpp"
#include "platform/ui/image_view.hpp"
#include "platform/ui/ui_backend.hpp"
#include "platform/ui/view_transition.hpp"
#include "platform/ui/window.hpp"
#include "platform/web/web_backend.hpp"

#include <webkit/webkit.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace twk::bench;

namespace {

constexpr twk::Rect kWindow{{0, 0}, {800, 600}};
constexpr int kRounds = 9;
constexpr double kAnimationSeconds = 1.0;

const char* kPage = R"(<!doctype html><style>html, body { margin: 0; height: 100%;
background: linear-gradient(#c02040, #2050c0); }</style><body><h1>Transitions</h1></body>)";

// Frames the window's frame clock has drawn so far.
struct FrameCounter {
  int frames = 0;
  std::chrono::steady_clock::time_point lastFrame;
  static void afterPaint(GdkFrameClock*, gpointer data) {
    auto* counter = static_cast<FrameCounter*>(data);
    ++counter->frames;
    counter->lastFrame = std::chrono::steady_clock::now();
  }
};

struct Stage {
  std::shared_ptr<twk::Window> window = std::make_shared<twk::Window>(kWindow);
  std::shared_ptr<twk::View> host = std::make_shared<twk::View>(kWindow);
  std::shared_ptr<twk::GtkWebView> webView;
  FrameCounter counter;
  GdkFrameClock* clock = nullptr;
};

bool setUp(Stage& stage) {
  stage.webView =
      std::static_pointer_cast<twk::GtkWebView>(twk::webBackend().makeWebView(kWindow, twk::WebViewConfiguration{}));
  stage.host->setBackgroundColor(twk::Color::black());
  stage.host->addSubview(stage.webView);
  stage.window->addSubview(stage.host);
  stage.window->makeKeyAndVisible();
  bool loaded = false;
  g_signal_connect(stage.webView->webKitWebView(), "load-changed",
                   G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer done) {
                     if (event == WEBKIT_LOAD_FINISHED) *static_cast<bool*>(done) = true;
                   }),
                   &loaded);
  (void)stage.webView->loadHTMLString(kPage, std::nullopt);
  if (!waitFor([&] { return loaded && gtk_widget_get_mapped(stage.webView->widget()); }, 60)) return false;
  // A moment for the page's first frame to reach the screen.
  waitFor([] { return false; }, 0.5);
  GtkWidget* root = std::dynamic_pointer_cast<twk::GtkViewBacking>(stage.window->backing())->widget();
  stage.clock = gtk_widget_get_frame_clock(root);
  if (!stage.clock) return false;
  g_signal_connect(stage.clock, "after-paint", G_CALLBACK(FrameCounter::afterPaint), &stage.counter);
  return true;
}

double bareSnapshotSeconds(Stage& stage) {
  std::vector<double> times;
  for (int round = 0; round < kRounds; ++round) {
    bool done = false;
    const auto start = std::chrono::steady_clock::now();
    webkit_web_view_get_snapshot(
        stage.webView->webKitWebView(), WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
        +[](GObject* source, GAsyncResult* result, gpointer data) {
          g_autoptr(GdkTexture) texture = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
          *static_cast<bool*>(data) = true;
        },
        &done);
    waitFor([&] { return done; }, 30);
    times.push_back(secondsSince(start));
  }
  return median(times);
}

// The kinds as the page transitions drive them: the picture laid over the web view, then
// either moved (slide, drawer) or handed to a view transition (flip, curl, fade).
struct Kind {
  const char* name;
  std::function<void(Stage&, const std::shared_ptr<twk::ImageView>&, double seconds)> start;
};

const Kind kKinds[] = {
    {"slide",
     [](Stage& stage, const std::shared_ptr<twk::ImageView>& picture, double seconds) {
       stage.host->sendSubviewToBack(picture);
       stage.webView->setFrame({{800, 0}, kWindow.size});
       twk::animate(seconds, [&] {
         picture->setFrame({{-200, 0}, kWindow.size});
         picture->setAlpha(0.4);
         stage.webView->setFrame(kWindow);
       });
     }},
    {"drawer",
     [](Stage&, const std::shared_ptr<twk::ImageView>& picture, double seconds) {
       picture->setShadow(twk::Shadow{twk::Color::black(), {0, 5}, 0.5});
       twk::animate(seconds, [&] { picture->setFrame({{756, 0}, kWindow.size}); });
     }},
    {"flip",
     [](Stage& stage, const std::shared_ptr<twk::ImageView>&, double seconds) {
       twk::transitionWithView(stage.host, seconds, twk::ViewTransitionStyle::FlipFromLeft, nullptr);
     }},
    {"curl",
     [](Stage& stage, const std::shared_ptr<twk::ImageView>&, double seconds) {
       twk::transitionWithView(stage.host, seconds, twk::ViewTransitionStyle::CurlUp, nullptr);
     }},
    {"fade",
     [](Stage& stage, const std::shared_ptr<twk::ImageView>&, double seconds) {
       twk::transitionWithView(stage.host, seconds, twk::ViewTransitionStyle::CrossDissolve, nullptr);
     }},
};

struct Run {
  double toFirstFrame = 0;
  double framesPerSecond = 0;
};

Run runTransition(Stage& stage, const Kind& kind) {
  const auto start = std::chrono::steady_clock::now();
  std::shared_ptr<twk::ImageView> picture;
  twk::uiBackend().snapshotView(*stage.host, [&](twk::SnapshotOutcome outcome) {
    picture = std::make_shared<twk::ImageView>(kWindow);
    if (auto* image = std::get_if<twk::Image>(&outcome)) picture->setImage(*image);
    stage.host->addSubview(picture);
  });
  waitFor([&] { return picture != nullptr; }, 30);
  const int framesBefore = stage.counter.frames;
  kind.start(stage, picture, kAnimationSeconds);
  waitFor([&] { return stage.counter.frames > framesBefore; }, 30);
  Run run;
  run.toFirstFrame = std::chrono::duration<double>(stage.counter.lastFrame - start).count();
  const auto animating = std::chrono::steady_clock::now();
  const int framesAtStart = stage.counter.frames;
  waitFor([&] { return secondsSince(animating) >= kAnimationSeconds * 0.9; }, 30);
  run.framesPerSecond = (stage.counter.frames - framesAtStart) / secondsSince(animating);
  waitFor([&] { return secondsSince(animating) >= kAnimationSeconds + 0.2; }, 30);
  picture->removeFromSuperview();
  stage.webView->setFrame(kWindow);
  waitFor([] { return false; }, 0.2);
  return run;
}

double plainAnimationFramesPerSecond(Stage& stage) {
  auto plain = std::make_shared<twk::View>(twk::Rect{{0, 0}, {100, 100}});
  plain->setBackgroundColor(twk::Color::white());
  stage.host->addSubview(plain);
  waitFor([] { return false; }, 0.2);
  const int framesAtStart = stage.counter.frames;
  const auto start = std::chrono::steady_clock::now();
  twk::animate(kAnimationSeconds, [&] { plain->setAlpha(0); });
  waitFor([&] { return secondsSince(start) >= kAnimationSeconds * 0.9; }, 30);
  const double fps = (stage.counter.frames - framesAtStart) / secondsSince(start);
  waitFor([&] { return secondsSince(start) >= kAnimationSeconds + 0.2; }, 30);
  plain->removeFromSuperview();
  return fps;
}

// The process's resident memory now, in MiB.
double residentMiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024;
  }
  return 0;
}

constexpr int kPictures = 100;

// Pictures of the page laid over it and drawn, as a transition lays them: every one asked
// for at once, each kept until the last has come and been drawn; or one at a time, each
// taken off before the next is asked for. Returns the highest resident memory seen.
double layPictures(Stage& stage, bool atOnce) {
  std::vector<std::shared_ptr<twk::ImageView>> laid;
  int arrived = 0;
  double highest = residentMiB();
  auto drawn = [&] {
    const int frames = stage.counter.frames;
    waitFor([&] { return stage.counter.frames > frames; }, 30);
    highest = std::max(highest, residentMiB());
  };
  for (int i = 0; i < kPictures; ++i) {
    twk::uiBackend().snapshotView(*stage.host, [&](twk::SnapshotOutcome outcome) {
      auto picture = std::make_shared<twk::ImageView>(kWindow);
      if (auto* image = std::get_if<twk::Image>(&outcome)) picture->setImage(*image);
      stage.host->addSubview(picture);
      laid.push_back(picture);
      ++arrived;
    });
    if (atOnce) continue;
    waitFor([&] { return arrived == i + 1; }, 30);
    drawn();
    laid.back()->removeFromSuperview();
    laid.clear();
  }
  waitFor([&] { return arrived == kPictures; }, 120);
  drawn();
  for (const auto& picture : laid) picture->removeFromSuperview();
  return highest;
}

}  // namespace

int main(int, char** argv) {
  if (!startWebBackends(argv)) {
    std::fputs("GTK could not start\n", stderr);
    return 1;
  }
  Stage stage;
  if (!setUp(stage)) {
    std::fputs("the page did not come on screen\n", stderr);
    return 1;
  }
  const double bare = bareSnapshotSeconds(stage);
  const double plainFps = plainAnimationFramesPerSecond(stage);
  std::printf("bare webkit_web_view_get_snapshot: %.2f ms (median of %d)\n", bare * 1000, kRounds);
  std::printf("plain view animation: %.1f frames/s\n", plainFps);
  std::printf("%-8s %22s %10s %18s %10s\n", "kind", "request->first frame", "x snapshot", "frames/s (median)",
              "x plain");
  for (const auto& kind : kKinds) {
    std::vector<double> toFirst, fps;
    for (int round = 0; round < 5; ++round) {
      const Run run = runTransition(stage, kind);
      toFirst.push_back(run.toFirstFrame);
      fps.push_back(run.framesPerSecond);
    }
    const double first = median(toFirst), rate = median(fps);
    std::printf("%-8s %19.2f ms %10.2f %18.1f %10.2f\n", kind.name, first * 1000, first / bare, rate,
                plainFps > 0 ? rate / plainFps : 0);
  }

  const double before = residentMiB();
  const double oneAtATime = layPictures(stage, false) - before;
  const double atOnce = layPictures(stage, true) - before;
  waitFor([] { return false; }, 0.5);
  std::printf("%d pictures of the page, one at a time: highest resident memory +%.0f MiB\n", kPictures, oneAtATime);
  std::printf("%d pictures of the page, all at once: highest +%.0f MiB, +%.0f MiB still resident after\n", kPictures,
              atOnce, residentMiB() - before);
  return 0;
}

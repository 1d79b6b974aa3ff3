/*
 * Checks that values boxed for GLib are freed exactly when GLib lets go of them, and that weak
 * references stop finding a finalized object. A shared counter follows the live `Counted` values:
 * a count too high means a leak, and one too low means a value freed too early.
 */
#include "platform/glib/glib_box.hpp"
#include "platform/glib/weak_object.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Counts its own copies alive: each box must free exactly what it made.
struct Counted {
  explicit Counted(std::shared_ptr<int> alive) : alive(std::move(alive)) { ++*this->alive; }
  // With a copy constructor declared there is no implicit move, so moving a `Counted` into a box
  // copies it. The count balances once the temporary is destroyed.
  Counted(const Counted& other) : alive(other.alive) { ++*alive; }
  ~Counted() { --*alive; }
  std::shared_ptr<int> alive;
};

TEST(GLibBox, AttachedDataLivesUntilTheObjectOrTheNextValueForItsKey) {
  auto alive = std::make_shared<int>(0);
  GObject* object = G_OBJECT(g_object_new(G_TYPE_OBJECT, nullptr));
  twk::glib::attach(object, "state", std::make_unique<Counted>(alive));
  EXPECT_EQ(*alive, 1);
  EXPECT_EQ(twk::glib::attached<Counted>(object, "state")->alive, alive);
  twk::glib::attach(object, "state", std::make_unique<Counted>(alive));
  EXPECT_EQ(*alive, 1) << "the value replaced is freed";
  EXPECT_EQ(twk::glib::attached<Counted>(object, "other"), nullptr);
  g_object_unref(object);
  EXPECT_EQ(*alive, 0);
}

TEST(GLibBox, HandlerDataReachesTheHandlerAndGoesWithIt) {
  auto alive = std::make_shared<int>(0);
  auto calls = std::make_shared<int>(0);
  struct Handler {
    Counted counted;
    std::shared_ptr<int> calls;
  };
  GObject* object = G_OBJECT(g_object_new(G_TYPE_OBJECT, nullptr));
  // The unary plus turns the lambda, which captures nothing, into a plain function pointer that
  // `G_CALLBACK` can cast.
  const gulong first = twk::glib::connect(object, "notify", G_CALLBACK(+[](GObject*, GParamSpec*, gpointer data) {
                                            ++*twk::glib::unboxed<Handler>(data).calls;
                                          }),
                                          Handler{Counted(alive), calls});
  twk::glib::connect(object, "notify", G_CALLBACK(+[](GObject*, GParamSpec*, gpointer) {}), Counted(alive));
  EXPECT_EQ(*alive, 2);
  GParamSpec* spec = g_param_spec_boolean("flag", nullptr, nullptr, FALSE, G_PARAM_READWRITE);
  g_signal_emit_by_name(object, "notify", spec);
  EXPECT_EQ(*calls, 1);
  g_signal_handler_disconnect(object, first);
  EXPECT_EQ(*alive, 1) << "disconnecting frees the handler's data";
  // The second handler is still connected, but only the first one counted calls, so the number
  // stays at 1.
  g_signal_emit_by_name(object, "notify", spec);
  EXPECT_EQ(*calls, 1);
  g_object_unref(object);
  EXPECT_EQ(*alive, 0) << "finalizing frees the rest";
  // The new spec holds a floating reference; sinking it first gives the test a reference of its
  // own to release.
  g_param_spec_unref(g_param_spec_ref_sink(spec));
}

TEST(GLibBox, SourceDataIsFreedWhenTheSourceIsRemoved) {
  auto alive = std::make_shared<int>(0);
  // No main loop runs here, so the timeout never fires and removal alone must free the data.
  const guint source = g_timeout_add_full(
      G_PRIORITY_DEFAULT, 60000, +[](gpointer) -> gboolean { return G_SOURCE_CONTINUE; },
      twk::glib::boxed(Counted(alive)), &twk::glib::freeBoxed<Counted>);
  EXPECT_EQ(*alive, 1);
  g_source_remove(source);
  EXPECT_EQ(*alive, 0);
}

TEST(GLibWeakObject, CopiesFindTheObjectWhileItLivesAndNothingAfter) {
  GObject* object = G_OBJECT(g_object_new(G_TYPE_OBJECT, nullptr));
  const twk::glib::WeakObject weak(object);
  const auto copy = weak;
  {
    // The block releases the reference that `lock` took; otherwise the object would survive the
    // unref below.
    g_autoptr(GObject) held = copy.lock();
    EXPECT_EQ(held, object);
  }
  g_object_unref(object);
  EXPECT_EQ(copy.lock(), nullptr);
  EXPECT_EQ(weak.lock(), nullptr);
}

}  // namespace

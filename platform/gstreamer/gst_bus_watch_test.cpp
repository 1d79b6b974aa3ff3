// The bus watch on a real pipeline: messages reach the streaming-thread handler or the
// main loop, and every message is released once handled, taken or forwarded.
#include "platform/gstreamer/gst_bus_watch.hpp"
#include "platform/headless/headless_run_loop.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

GstMessage* applicationMessage(GstElement* pipeline, const char* name) {
  return gst_message_new_application(GST_OBJECT(pipeline), gst_structure_new_empty(name));
}

TEST(GstBusWatch, EveryMessageIsReleasedOnceHandled) {
  gst_init(nullptr, nullptr);
  auto loop = twk::HeadlessRunLoop::install();
  GstElement* pipeline = gst_pipeline_new(nullptr);
  std::vector<std::string> onMain;
  std::vector<std::string> taken;
  {
    twk::GstBusWatch watch(
        pipeline,
        [&](GstMessage* message) { onMain.emplace_back(gst_structure_get_name(gst_message_get_structure(message))); },
        [&](GstMessage* message) {
          const GstStructure* structure = gst_message_get_structure(message);
          if (!structure || !gst_structure_has_name(structure, "taken")) return false;
          taken.emplace_back("taken");
          return true;
        });
    // Our own references tell how many the watch keeps.
    GstMessage* take = applicationMessage(pipeline, "taken");
    GstMessage* forward = applicationMessage(pipeline, "forwarded");
    gst_message_ref(take);
    gst_message_ref(forward);
    g_autoptr(GstBus) bus = gst_element_get_bus(pipeline);
    gst_bus_post(bus, take);
    gst_bus_post(bus, forward);
    loop->runUntilIdle();
    EXPECT_EQ(taken, std::vector<std::string>{"taken"});
    EXPECT_EQ(onMain, std::vector<std::string>{"forwarded"});
    EXPECT_EQ(GST_MINI_OBJECT_REFCOUNT_VALUE(take), 1);
    EXPECT_EQ(GST_MINI_OBJECT_REFCOUNT_VALUE(forward), 1);
    gst_message_unref(take);
    gst_message_unref(forward);
  }
  gst_object_unref(pipeline);
}

}  // namespace

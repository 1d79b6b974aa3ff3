#include "platform/gtk/glib_run_loop.hpp"
#include "platform/gtk/gtk_ui_backend.hpp"
#include "platform/gtk/gtk_web_backend.hpp"
#include "platform/ui/ui_backend.hpp"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (!gtk_init_check()) {
    std::fputs("No display: run under xvfb-run -a\n", stderr);
    return 1;
  }
  twk::GLibRunLoop::install();
  twk::GtkWebBackend::install();
  // Hosts read the device facts from the UI backend; the tests present their own windows.
  twk::setUIBackend(std::make_shared<twk::GtkUIBackend>());
  return RUN_ALL_TESTS();
}

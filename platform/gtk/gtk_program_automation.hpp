#pragma once
// Carries out the unattended-run options of the program (gtk_program_options.hpp):
// watches the title of each window's web view, saves the screenshot, and ends the
// program through `quit` when the options say so.
#include "platform/gtk/gtk_program_options.hpp"

#include <functional>
#include <memory>

namespace twk {

class GtkWebView;
class Window;

class GtkProgramAutomation {
 public:
  // `quit(status)` ends the application with that exit status.
  GtkProgramAutomation(GtkProgramOptions options, std::function<void(int status)> quit);
  ~GtkProgramAutomation();
  GtkProgramAutomation(const GtkProgramAutomation&) = delete;
  GtkProgramAutomation& operator=(const GtkProgramAutomation&) = delete;

  // Starts the guard timer of --exit-after-seconds.
  void applicationLaunched();
  // Follows the title of a web view shown in `window`.
  void watchWebView(GtkWebView& webView, const std::shared_ptr<Window>& window);

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace twk

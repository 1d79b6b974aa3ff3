#pragma once
// Options of the real program that only its desktop backend understands, for people and
// scripts that run it unattended. They are chosen on the command line, never by a page:
//
//   --screenshot FILE         once the page's title reads "ready" and the window has
//                             stopped animating, save the window's content as a PNG
//                             to FILE and quit (exit status 0; 1 when it cannot be saved)
//   --exit-when-title TEXT    quit normally once the page's title reads TEXT
//   --exit-after-seconds N    quit after N seconds whatever happens (exit status 1), a
//                             guard for runs that must end
//   --full-window             the application's window takes the whole screen, as on a
//                             phone, whatever size its bundle asks for
//   --automation              let a WebDriver drive the application's web view
//                             (gtk_web_automation.hpp)
#include "platform/foundation/result.hpp"

#include <optional>
#include <string>
#include <vector>

namespace twk {

struct GtkProgramOptions {
  std::optional<std::string> screenshotPath;
  std::optional<std::string> exitWhenTitle;
  std::optional<double> exitAfterSeconds;
  bool fullWindow = false;
  bool automation = false;
  // Set by `tanwick dev`, never by a command-line word of its own: the web folder whose
  // changes reload the page (gtk_development.hpp).
  std::optional<std::string> developmentWebFolder;
};

// The title a page sets to tell that it is ready for its screenshot.
inline constexpr const char* kScreenshotReadyTitle = "ready";

// Takes the options above out of `arguments` (the words after the program's name) and
// leaves the rest in order (--automation takes no value). The reason instead when one lacks
// its value or N is not a positive number.
Result<GtkProgramOptions, std::string> takeGtkProgramOptions(std::vector<std::string>& arguments);

// The command-line words that give `options`, for a program that starts another with them.
std::vector<std::string> gtkProgramArguments(const GtkProgramOptions& options);

}  // namespace twk

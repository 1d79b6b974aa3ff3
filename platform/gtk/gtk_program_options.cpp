#include "platform/gtk/gtk_program_options.hpp"

#include "platform/foundation/c_locale.hpp"

#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <locale>
#include <sstream>

namespace twk {

Result<GtkProgramOptions, std::string> takeGtkProgramOptions(std::vector<std::string>& arguments) {
  GtkProgramOptions options;
  std::vector<std::string> rest;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& word = arguments[i];
    if (word == "--full-window") {
      options.fullWindow = true;
      continue;
    }
    if (word == "--automation") {
      options.automation = true;
      continue;
    }
    const bool known = word == "--screenshot" || word == "--exit-when-title" || word == "--exit-after-seconds";
    if (!known) {
      rest.push_back(word);
      continue;
    }
    if (i + 1 >= arguments.size()) return word + " needs a value";
    const std::string& value = arguments[++i];
    if (word == "--screenshot") {
      options.screenshotPath = value;
    } else if (word == "--exit-when-title") {
      options.exitWhenTitle = value;
    } else {
      char* end = nullptr;
      const double seconds = strtodInCLocale(value.c_str(), &end);  // "2.5" under any locale
      if (value.empty() || *end != '\0' || !std::isfinite(seconds) || seconds <= 0) {
        return "--exit-after-seconds needs a positive number of seconds, not '" + value + "'";
      }
      options.exitAfterSeconds = seconds;
    }
  }
  arguments = std::move(rest);
  return options;
}

std::vector<std::string> gtkProgramArguments(const GtkProgramOptions& options) {
  std::vector<std::string> words;
  if (options.screenshotPath) words.insert(words.end(), {"--screenshot", *options.screenshotPath});
  if (options.exitWhenTitle) words.insert(words.end(), {"--exit-when-title", *options.exitWhenTitle});
  if (options.fullWindow) words.emplace_back("--full-window");
  if (options.automation) words.emplace_back("--automation");
  if (options.exitAfterSeconds) {
    std::ostringstream seconds;
    seconds.imbue(std::locale::classic());
    seconds << std::setprecision(17) << *options.exitAfterSeconds;
    words.insert(words.end(), {"--exit-after-seconds", seconds.str()});
  }
  return words;
}

}  // namespace twk

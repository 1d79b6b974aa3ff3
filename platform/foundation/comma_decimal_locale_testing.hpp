#pragma once
// For tests: makes a locale that writes one and a half as "1,5" the process's own while
// it lives, as the desktop toolkit does for a user with such a locale.
#include <clocale>
#include <string>

namespace twk::testing {

class CommaDecimalLocale {
 public:
  CommaDecimalLocale() : previous_(std::setlocale(LC_ALL, nullptr)) {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8", "es_ES.UTF-8"}) {
      if (std::setlocale(LC_ALL, name)) {
        active_ = true;
        return;
      }
    }
  }
  ~CommaDecimalLocale() { std::setlocale(LC_ALL, previous_.c_str()); }
  CommaDecimalLocale(const CommaDecimalLocale&) = delete;
  CommaDecimalLocale& operator=(const CommaDecimalLocale&) = delete;

  bool active() const { return active_; }
  static constexpr const char* kMissing =
      "no comma-decimal locale is installed: scripts/install-deps.sh generates de_DE.UTF-8";

 private:
  std::string previous_;
  bool active_ = false;
};

}  // namespace twk::testing

#pragma once
// Numbers of the wire, the logs and the preferences are written and read the same way
// whatever the user's locale. The desktop toolkit adopts the locale of the environment
// at start, after which the C library writes one and a half as "1,5" under a German
// locale and reads "12.5" as 12; these helpers always use the C locale.
#include <clocale>

namespace twk {

// The C locale, for the `*_l` functions.
locale_t cLocale();

// `strtod` in the C locale: leading white space skipped, `end` set as `strtod` sets it.
double strtodInCLocale(const char* text, char** end);

// Makes the C locale the calling thread's own while it lives (for `snprintf` and the
// other functions without an `_l` form).
class ScopedCLocale {
 public:
  ScopedCLocale() : previous_(uselocale(cLocale())) {}
  ~ScopedCLocale() { uselocale(previous_); }
  ScopedCLocale(const ScopedCLocale&) = delete;
  ScopedCLocale& operator=(const ScopedCLocale&) = delete;

 private:
  locale_t previous_;
};

}  // namespace twk

/*
 * Creates one C locale object on first use and parses numbers through it.
 */
#include "platform/foundation/c_locale.hpp"

#include <cstdlib>

namespace twk {

locale_t cLocale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", nullptr);
  return locale;
}

double strtodInCLocale(const char* text, char** end) { return strtod_l(text, end, cLocale()); }

}  // namespace twk

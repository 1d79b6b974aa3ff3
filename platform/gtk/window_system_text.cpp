#include "platform/gtk/window_system_text.hpp"

#include <glib.h>

namespace twk {

std::string windowSystemText(std::string_view text) {
  constexpr std::string_view kEllipsis = "\u2026";
  // Only what can be kept is looked at: a text of any length costs no more than a short one.
  const bool longer = text.size() > kMaximumWindowSystemTextBytes;
  const std::string_view kept = longer ? text.substr(0, kMaximumWindowSystemTextBytes) : text;
  // Invalid bytes become replacement characters first, so the cut below sees characters.
  g_autofree gchar* valid = g_utf8_make_valid(kept.data(), static_cast<gssize>(kept.size()));
  std::string result(valid);
  if (!longer && result.size() <= kMaximumWindowSystemTextBytes) return result;
  std::size_t cut = kMaximumWindowSystemTextBytes - kEllipsis.size();
  while (cut > 0 && (static_cast<unsigned char>(result[cut]) & 0xC0) == 0x80) --cut;  // inside a character
  result.resize(cut);
  result += kEllipsis;
  return result;
}

}  // namespace twk

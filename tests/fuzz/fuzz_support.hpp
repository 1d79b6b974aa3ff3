#pragma once
// Shared by the harnesses: silences the system log (refusals log a line per input) and
// stops the run with the input's story when a property does not hold.
#include "platform/foundation/log.hpp"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace twk::fuzz {

inline void silenceLog() {
  static const bool silenced = [] {
    setLogSink([](const std::string&) {});
    return true;
  }();
  (void)silenced;
}

// libFuzzer saves the input that made the process abort.
inline void require(bool holds, const char* property, std::string_view detail = {}) {
  if (holds) return;
  std::fprintf(stderr, "property broken: %s\n%.*s\n", property, static_cast<int>(detail.size()), detail.data());
  std::abort();
}

}  // namespace twk::fuzz

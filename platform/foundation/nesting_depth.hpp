#pragma once
#include <cstddef>

namespace twk {

// How deep containers may nest in anything decoded from outside the program (bridge
// messages, batch texts, property lists, config.xml). Copying, comparing and writing a
// value recurse once per level, so a deeper text from a hostile page or file would run
// the stack out; no legitimate message or document comes near this.
inline constexpr std::size_t kMaximumNestingDepth = 512;

}  // namespace twk

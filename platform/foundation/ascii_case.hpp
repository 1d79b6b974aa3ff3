#pragma once
// Case of the ASCII letters only: schemes, extensions, keys and identifiers compare this
// way whatever the user's locale, and bytes of UTF-8 stay as they are.
#include <string>
#include <string_view>

namespace twk {

std::string lowercase(std::string_view text);

}  // namespace twk

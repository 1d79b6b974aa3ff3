#pragma once
// `tanwick check DIR`: reads the bundle DIR as the program will and writes each problem
// on standard output as "DIR/FILE:LINE: error: ..." (or "warning:"), then a summary.
// `arguments` are the words after "check".
#include <string>
#include <vector>

inline constexpr const char* kTanwickCheckUsage = "usage: tanwick check DIR";

// 0 when the bundle has no errors (warnings allowed), 1 when it has, 2 for a wrong
// command line.
int tanwickCheck(const std::vector<std::string>& arguments);

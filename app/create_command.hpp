#pragma once
// `tanwick create DIR --id ID [--name NAME] [--services S,S,...] [--template plain|typescript]`:
// writes a new application bundle in the new folder DIR (create_bundle.hpp) from a
// template (create_templates.hpp, default plain). The name defaults to the folder's name,
// the services to those the template's page calls. `arguments` are the words after
// "create".
#include <string>
#include <vector>

inline constexpr const char* kTanwickCreateUsage =
    "usage: tanwick create DIR --id ID [--name NAME] [--services S,S,...] [--template plain|typescript]";

// 0 once written, 1 when it cannot be (nothing is left behind), 2 for a wrong command line.
int tanwickCreate(const std::vector<std::string>& arguments);

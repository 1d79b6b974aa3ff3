#pragma once
// The preferences of config.xml that the program reads, as its code writes them. A
// unit test compares this table with the names the sources look up, so it keeps up
// with them.
#include <string>
#include <vector>

const std::vector<std::string>& knownPreferenceNames();

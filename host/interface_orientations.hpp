#pragma once
// The interface orientations the host accepts, from the info dictionary's
// "UISupportedInterfaceOrientations" list.
#include "platform/foundation/json.hpp"
#include "platform/ui/orientation.hpp"

#include <vector>

// Maps each known orientation text to its number, in list order (duplicates stay);
// other texts are skipped. An empty result, or a missing list, gives portrait alone.
std::vector<int> parseInterfaceOrientations(const Json& orientations);
// The mask with bit 1 << n for every number n in the list.
twk::InterfaceOrientationMask supportedInterfaceOrientationsMask(const std::vector<int>& orientations);

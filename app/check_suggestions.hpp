#pragma once
// Names close to a mistyped one, for messages that say "did you mean ...?".
#include <string>
#include <vector>

// The edit distance between two names, letter case ignored.
size_t nameDistance(const std::string& a, const std::string& b);

// The candidates nearest to `name` (at most three, nearest first, ties in the
// candidates' order), among those close enough to be a slip of the keyboard: within a
// third of the name's length, at least two edits. A candidate that contains the name or
// that the name contains (letter case ignored) counts as close, so "Notification" finds
// "TWKNotification".
std::vector<std::string> nearestNames(const std::string& name, const std::vector<std::string>& candidates);

// "; did you mean "A" or "B"?" for the nearest names, or nothing when there are none.
std::string didYouMean(const std::string& name, const std::vector<std::string>& candidates);

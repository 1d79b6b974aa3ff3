#include "app/check_suggestions.hpp"

#include "host/settings.hpp"
#include "platform/foundation/ascii_case.hpp"

#include <algorithm>
#include <numeric>

size_t nameDistance(const std::string& a, const std::string& b) {
  const std::string x = twk::lowercase(a), y = twk::lowercase(b);
  std::vector<size_t> row(y.size() + 1);
  std::iota(row.begin(), row.end(), 0);
  for (size_t i = 1; i <= x.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= y.size(); ++j) {
      const size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (x[i - 1] == y[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[y.size()];
}

std::vector<std::string> nearestNames(const std::string& name, const std::vector<std::string>& candidates) {
  const std::string lowered = twk::lowercase(name);
  const size_t limit = std::max<size_t>(2, name.size() / 3);
  std::vector<std::pair<size_t, std::string>> close;
  for (const auto& candidate : candidates) {
    const std::string other = twk::lowercase(candidate);
    const bool contained =
        !lowered.empty() && (other.find(lowered) != std::string::npos || lowered.find(other) != std::string::npos);
    const size_t distance = nameDistance(name, candidate);
    if (distance <= limit || contained) close.emplace_back(contained ? std::min(distance, limit) : distance, candidate);
  }
  std::stable_sort(close.begin(), close.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> names;
  for (size_t i = 0; i < close.size() && i < 3; ++i) names.push_back(close[i].second);
  return names;
}

std::string didYouMean(const std::string& name, const std::vector<std::string>& candidates) {
  const auto names = nearestNames(name, candidates);
  if (names.empty()) return {};
  std::string text = "; did you mean ";
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
    text += "\"" + names[i] + "\"";
  }
  return text + "?";
}

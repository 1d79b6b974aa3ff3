#pragma once
// A regular expression compiled once (PCRE2) and matched from the first character of
// the text. "$" matches only at the very end of the text, never before a final newline.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct pcre2_real_code_8;
struct pcre2_real_match_data_8;

class TWKRegularExpression {
 public:
  enum class LetterCase { Sensitive, Insensitive };

  // A source that does not compile gives an expression that matches nothing. A match
  // that would backtrack without bound counts as no match, with a log line.
  TWKRegularExpression(std::string_view source, LetterCase letterCase);

  bool matches(std::string_view text) const;
  // The capture groups of the first match (index 0 is the whole match); a group that
  // took no part is absent. Nothing when the expression does not match.
  std::optional<std::vector<std::optional<std::string>>> captures(std::string_view text) const;

  // How many expressions this process has compiled so far.
  static std::uint64_t compiledCount();

 private:
  // PCRE2's result: the number of groups set, or a negative error / no-match code.
  int match(std::string_view text, pcre2_real_match_data_8* data) const;

  // Compiled code is never changed after compiling, so copies share it.
  std::shared_ptr<pcre2_real_code_8> code_;
  std::shared_ptr<const std::string> source_;
  bool jitCompiled_ = false;
};

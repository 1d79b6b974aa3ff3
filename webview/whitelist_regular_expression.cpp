#include "webview/whitelist_regular_expression.hpp"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "platform/foundation/log.hpp"

#include <atomic>

namespace {

std::atomic<std::uint64_t> compiled{0};

// How much backtracking one match may do. Wildcards expand to ".*", and an entry with
// many of them ("*a*a*a*b") backtracks combinatorially on a long URL: an allow-list of
// such entries held every navigation decision for about a second. Allow-list
// expressions match a URL part in far fewer steps than this.
constexpr uint32_t kMatchLimit = 100'000;

pcre2_match_context* limitedMatchContext() {
  static pcre2_match_context* const context = [] {
    pcre2_match_context* made = pcre2_match_context_create(nullptr);
    pcre2_set_match_limit(made, kMatchLimit);
    return made;
  }();
  return context;
}

// One match block per thread, large enough for every expression the allow-lists use;
// a fresh block per match would cost an allocation on every URL decision.
pcre2_match_data* matchData() {
  thread_local std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> data(
      pcre2_match_data_create(16, nullptr), pcre2_match_data_free);
  return data.get();
}

}  // namespace

TWKRegularExpression::TWKRegularExpression(std::string_view source, LetterCase letterCase) {
  uint32_t options = PCRE2_ANCHORED | PCRE2_DOLLAR_ENDONLY;
  if (letterCase == LetterCase::Insensitive) options |= PCRE2_CASELESS;
  int errorCode = 0;
  PCRE2_SIZE errorOffset = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(source.data()), source.size(), options, &errorCode,
                                   &errorOffset, nullptr);
  ++compiled;
  if (!code) return;
  // Without JIT support matching still works, only slower.
  jitCompiled_ = pcre2_jit_compile(code, PCRE2_JIT_COMPLETE) == 0;
  code_.reset(code, pcre2_code_free);
  source_ = std::make_shared<const std::string>(source);
}

int TWKRegularExpression::match(std::string_view text, pcre2_match_data* data) const {
  const auto subject = reinterpret_cast<PCRE2_SPTR>(text.data());
  // The JIT entry point skips the checks pcre2_match repeats on every call; they cost
  // more than the match itself for patterns this short.
  const int result = jitCompiled_
                         ? pcre2_jit_match(code_.get(), subject, text.size(), 0, 0, data, limitedMatchContext())
                         : pcre2_match(code_.get(), subject, text.size(), 0, 0, data, limitedMatchContext());
  if (result == PCRE2_ERROR_MATCHLIMIT) {
    twk::log("Gave up matching the expression %@ against %@ (too much backtracking); counted as no match", *source_,
             text);
  }
  return result;
}

bool TWKRegularExpression::matches(std::string_view text) const {
  if (!code_) return false;
  return match(text, matchData()) >= 0;
}

std::optional<std::vector<std::optional<std::string>>> TWKRegularExpression::captures(std::string_view text) const {
  if (!code_) return std::nullopt;
  pcre2_match_data* data = matchData();
  if (match(text, data) < 0) return std::nullopt;
  uint32_t groupCount = 0;
  pcre2_pattern_info(code_.get(), PCRE2_INFO_CAPTURECOUNT, &groupCount);
  const uint32_t available = pcre2_get_ovector_count(data);
  const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
  std::vector<std::optional<std::string>> groups(groupCount + 1);
  for (std::size_t i = 0; i <= groupCount && i < available; ++i) {
    if (ovector[2 * i] == PCRE2_UNSET) continue;
    groups[i] = std::string(text.substr(ovector[2 * i], ovector[2 * i + 1] - ovector[2 * i]));
  }
  return groups;
}

std::uint64_t TWKRegularExpression::compiledCount() { return compiled.load(); }

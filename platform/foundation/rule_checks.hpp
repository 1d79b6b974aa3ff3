#pragma once
// Rules the code checks, so that a broken one fails in a test rather than in a person's
// session: main-thread work that runs on another thread, and states that must not happen.
// A broken rule prints what was broken and where, and aborts.
//
// TWK_ASSERT_MAIN_THREAD() checks always in debug and sanitizer builds; elsewhere it costs
// one relaxed load until a test main calls twk::checkMainThreadRule(). TWK_VERIFY(condition)
// checks always: what it guards must not happen in any build.
#include <atomic>

namespace twk {

// Turns the main-thread check on in a build that does not check it always.
void checkMainThreadRule();

namespace rule_checks {

#if !defined(NDEBUG) || defined(__SANITIZE_ADDRESS__)
inline constexpr bool kMainThreadAlways = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kMainThreadAlways = true;
#else
inline constexpr bool kMainThreadAlways = false;
#endif
#else
inline constexpr bool kMainThreadAlways = false;
#endif

extern std::atomic<bool> mainThreadChecked;

[[noreturn]] void broken(const char* rule, const char* file, int line, const char* function);
// Aborts when a main run loop is installed and the caller is not on its thread.
void verifyMainThread(const char* file, int line, const char* function);

}  // namespace rule_checks
}  // namespace twk

#define TWK_ASSERT_MAIN_THREAD()                                                              \
  do {                                                                                        \
    if (::twk::rule_checks::kMainThreadAlways ||                                              \
        ::twk::rule_checks::mainThreadChecked.load(std::memory_order_relaxed)) [[unlikely]] { \
      ::twk::rule_checks::verifyMainThread(__FILE__, __LINE__, __func__);                     \
    }                                                                                         \
  } while (false)

#define TWK_VERIFY(condition)                                                                        \
  do {                                                                                               \
    if (!(condition)) [[unlikely]] {                                                                 \
      ::twk::rule_checks::broken("TWK_VERIFY(" #condition ") failed", __FILE__, __LINE__, __func__); \
    }                                                                                                \
  } while (false)

#pragma once
// The system log: single plain lines on standard error.
//
// `twk::log` takes the format texts of the log lines verbatim ("%@", "%d", "%f",
// "%.2f", "%qu", "%ld", "%s", "%%"...), so a line in the code reads like the line
// it writes. Tests capture lines with `twk::LogCapture`.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace twk {

// One argument of a log line, remembered with its kind so that "%@", "%d" and "%f"
// can each render it the way the format asks.
class LogArg {
 public:
  enum class Kind { Text, Signed, Unsigned, Real };

  LogArg(std::string_view text) : kind_(Kind::Text), text_(text) {}
  LogArg(const std::string& text) : kind_(Kind::Text), text_(text) {}
  LogArg(const char* text) : kind_(Kind::Text), text_(text ? text : "(null)") {}
  LogArg(const nlohmann::json& value);
  LogArg(bool value) : kind_(Kind::Signed), signed_(value ? 1 : 0) {}
  template <typename T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
  LogArg(T value) {
    if constexpr (std::is_signed_v<T>) {
      kind_ = Kind::Signed;
      signed_ = value;
    } else {
      kind_ = Kind::Unsigned;
      unsigned_ = value;
    }
  }
  template <typename T, std::enable_if_t<std::is_floating_point_v<T>, int> = 0>
  LogArg(T value) : kind_(Kind::Real), real_(static_cast<double>(value)) {}

  Kind kind() const { return kind_; }
  std::string asObject() const;  // "%@"
  long long asSigned() const;
  unsigned long long asUnsigned() const;
  double asReal() const;

 private:
  Kind kind_ = Kind::Text;
  std::string text_;
  long long signed_ = 0;
  unsigned long long unsigned_ = 0;
  double real_ = 0;
};

// Renders a format text with its arguments, as the log line would read.
std::string formatLogLine(std::string_view format, const std::vector<LogArg>& args);

// Writes one line to the system log.
void writeLogLine(const std::string& line);

template <typename... Args>
void log(std::string_view format, const Args&... args) {
  writeLogLine(formatLogLine(format, {LogArg(args)...}));
}

// Sends every log line to `sink` instead of standard error while it lives; restores
// the previous sink when it ends. Thread-safe.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> lines() const;
  bool contains(std::string_view line) const;
  size_t count(std::string_view line) const;
  void clear();

 private:
  struct Lines {
    mutable std::mutex mutex;
    std::vector<std::string> lines;
  };
  std::shared_ptr<Lines> lines_ = std::make_shared<Lines>();
  std::function<void(const std::string&)> previous_;
};

// Replaces the log sink; returns the previous one. An empty sink means standard error.
std::function<void(const std::string&)> setLogSink(std::function<void(const std::string&)> sink);

}  // namespace twk

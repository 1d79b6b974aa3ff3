/*
 * Renders log lines from printf-like formats and writes them to a replaceable sink or to standard
 * error. Arguments arrive as LogArg values that remember their kind and convert themselves to what
 * the conversion letter asks for, so a letter that does not fit its argument still gets a value of
 * the right C type. One mutex is held while the sink is copied or replaced and while a line goes
 * to standard error, but not while the sink runs. A LogCapture installs its own sink and puts the
 * earlier one back when it ends.
 */
#include "platform/foundation/log.hpp"

#include "platform/foundation/c_locale.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iostream>
#include <mutex>

namespace twk {

namespace {

std::mutex& sinkMutex() {
  static std::mutex mutex;
  return mutex;
}

std::function<void(const std::string&)>& currentSink() {
  static std::function<void(const std::string&)> sink;
  return sink;
}

std::string printfNumber(const std::string& spec, const LogArg& arg) {
  // spec is the conversion without length modifiers, e.g. "%5.2f" or "%d".
  const ScopedCLocale cLocale;
  char buffer[128];
  const char conversion = spec.back();
  switch (conversion) {
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G': std::snprintf(buffer, sizeof buffer, spec.c_str(), arg.asReal()); break;
    case 'u':
    case 'x':
    case 'X':
    case 'o': {
      // The stored values are passed as long long, so the length is put in here: "%5x" becomes
      // "%5llx".
      std::string wide = spec.substr(0, spec.size() - 1) + "ll" + conversion;
      std::snprintf(buffer, sizeof buffer, wide.c_str(), arg.asUnsigned());
      break;
    }
    case 'c': std::snprintf(buffer, sizeof buffer, spec.c_str(), static_cast<int>(arg.asSigned())); break;
    default: {  // d, i
      std::string wide = spec.substr(0, spec.size() - 1) + "lld";
      std::snprintf(buffer, sizeof buffer, wide.c_str(), arg.asSigned());
      break;
    }
  }
  return buffer;
}

}  // namespace

LogArg::LogArg(const nlohmann::json& value) {
  if (value.is_string()) {
    kind_ = Kind::Text;
    text_ = value.get<std::string>();
  } else if (value.is_number_unsigned()) {
    // This kind is tested before the signed one, because nlohmann counts unsigned numbers as
    // integers too and 18446744073709551615 would come out as -1.
    kind_ = Kind::Unsigned;
    unsigned_ = value.get<unsigned long long>();
  } else if (value.is_number_integer()) {
    kind_ = Kind::Signed;
    signed_ = value.get<long long>();
  } else if (value.is_number_float()) {
    kind_ = Kind::Real;
    real_ = value.get<double>();
  } else if (value.is_boolean()) {
    kind_ = Kind::Signed;
    signed_ = value.get<bool>() ? 1 : 0;
  } else {
    kind_ = Kind::Text;
    // Null, arrays and objects are written as compact JSON; invalid UTF-8 is replaced, since
    // `dump` would otherwise throw from a log call.
    text_ = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
}

std::string LogArg::asObject() const {
  switch (kind_) {
    case Kind::Text: return text_;
    case Kind::Signed: return std::to_string(signed_);
    case Kind::Unsigned: return std::to_string(unsigned_);
    case Kind::Real: {
      const ScopedCLocale cLocale;
      char buffer[64];
      // Six significant digits at most: 2.5 stays "2.5", 1234567 becomes "1.23457e+06".
      std::snprintf(buffer, sizeof buffer, "%g", real_);
      return buffer;
    }
  }
  return text_;
}

long long LogArg::asSigned() const {
  switch (kind_) {
    case Kind::Signed: return signed_;
    case Kind::Unsigned: return static_cast<long long>(unsigned_);
    case Kind::Real: return static_cast<long long>(real_);
    case Kind::Text: return 0;
  }
  return 0;
}

unsigned long long LogArg::asUnsigned() const {
  switch (kind_) {
    case Kind::Signed: return static_cast<unsigned long long>(signed_);
    case Kind::Unsigned: return unsigned_;
    case Kind::Real: return static_cast<unsigned long long>(real_);
    case Kind::Text: return 0;
  }
  return 0;
}

double LogArg::asReal() const {
  switch (kind_) {
    case Kind::Signed: return static_cast<double>(signed_);
    case Kind::Unsigned: return static_cast<double>(unsigned_);
    case Kind::Real: return real_;
    case Kind::Text: return 0;
  }
  return 0;
}

std::string formatLogLine(std::string_view format, const std::vector<LogArg>& args) {
  std::string out;
  out.reserve(format.size() + 32);
  size_t next = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    char c = format[i];
    if (c != '%' || i + 1 >= format.size()) {
      out += c;
      continue;
    }
    if (format[i + 1] == '%') {
      out += '%';
      ++i;
      continue;
    }
    // %[flags][width][.precision][length]conversion
    size_t j = i + 1;
    // `spec` collects the flags, width and precision but not the length, so "%5.2lf" gives "%5.2"
    // and "%qu" gives "%"; the letter is added later.
    std::string spec = "%";
    while (j < format.size() && std::string_view("-+ #0").find(format[j]) != std::string_view::npos)
      spec += format[j++];
    while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j]))) spec += format[j++];
    if (j < format.size() && format[j] == '.') {
      spec += format[j++];
      while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j]))) spec += format[j++];
    }
    while (j < format.size() && std::string_view("hlqLjzt").find(format[j]) != std::string_view::npos) ++j;
    if (j >= format.size()) {
      // The format ended inside a conversion, so its rest, such as "%5", is copied as text.
      out.append(format.substr(i));
      break;
    }
    const char conversion = format[j];
    if (next >= args.size()) {
      // Without an argument left the conversion stays readable in the line: "missing %@" is
      // written unchanged.
      out.append(format.substr(i, j - i + 1));
      i = j;
      continue;
    }
    const LogArg& arg = args[next++];
    if (conversion == '@' || conversion == 's') {
      out += arg.asObject();
    } else {
      out += printfNumber(spec + conversion, arg);
    }
    i = j;
  }
  return out;
}

void writeLogLine(const std::string& line) {
  std::function<void(const std::string&)> sink;
  {
    std::lock_guard lock(sinkMutex());
    // The copy lets the sink run without the lock, so it may log or change the sink itself without
    // blocking on the mutex.
    sink = currentSink();
  }
  if (sink) {
    sink(line);
    return;
  }
  // One write for the line and its end: the web processes write their console lines to
  // the same output, and a line end written on its own can land after one of theirs.
  std::string text;
  text.reserve(line.size() + 1);
  text.append(line).push_back('\n');
  std::lock_guard lock(sinkMutex());
  std::cerr.write(text.data(), static_cast<std::streamsize>(text.size())).flush();
}

std::function<void(const std::string&)> setLogSink(std::function<void(const std::string&)> sink) {
  std::lock_guard lock(sinkMutex());
  // Taking the old sink and storing the new one under one lock keeps another thread's replacement
  // from being lost.
  auto previous = std::move(currentSink());
  currentSink() = std::move(sink);
  return previous;
}

LogCapture::LogCapture() {
  // The sink shares ownership of the lines, so a call still running in another thread when the
  // capture ends writes to live memory.
  previous_ = setLogSink([lines = lines_](const std::string& line) {
    std::lock_guard lock(lines->mutex);
    lines->lines.push_back(line);
  });
}

// Captures have to end in the reverse order of their start, as nested scopes do, or an ended one's
// sink would come back.
LogCapture::~LogCapture() { setLogSink(std::move(previous_)); }

std::vector<std::string> LogCapture::lines() const {
  std::lock_guard lock(lines_->mutex);
  return lines_->lines;
}

bool LogCapture::contains(std::string_view line) const { return count(line) > 0; }

size_t LogCapture::count(std::string_view line) const {
  std::lock_guard lock(lines_->mutex);
  // Only whole lines that equal `line` count, not lines containing it.
  return std::count(lines_->lines.begin(), lines_->lines.end(), line);
}

void LogCapture::clear() {
  std::lock_guard lock(lines_->mutex);
  lines_->lines.clear();
}

}  // namespace twk

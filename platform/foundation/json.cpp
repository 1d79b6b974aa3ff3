#include "platform/foundation/json.hpp"

#include "platform/foundation/log.hpp"

#include <cmath>

namespace twk {

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The code unit of a "\uXXXX" escape at `at`, or -1 when there is none.
int escapedUnit(std::string_view text, size_t at) {
  if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return -1;
  int unit = 0;
  for (size_t i = at + 2; i < at + 6; ++i) {
    const int digit = hexDigit(text[i]);
    if (digit < 0) return -1;
    // Digits build the unit from the left: "d83d" gives 13, 216, 3459 and then 55357, which is
    // 0xD83D.
    unit = unit * 16 + digit;
  }
  return unit;
}

bool isHighSurrogate(int unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(int unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The text with every escaped lone surrogate written as "\uFFFD"; nothing when it has
// none (the common case, which then costs one scan and no copy). Escapes only stand
// inside strings in a valid text, and walking escape by escape keeps \\uD800 (an
// escaped backslash before a "u") apart from a real escape.
std::optional<std::string> replacingLoneSurrogates(std::string_view text) {
  std::optional<std::string> replaced;
  size_t copiedUpTo = 0;
  for (size_t at = text.find('\\'); at != std::string_view::npos && at + 1 < text.size(); at = text.find('\\', at)) {
    const int unit = escapedUnit(text, at);
    if (unit < 0) {
      // Another escape, or a broken one, is stepped over as two characters, so the second
      // backslash of an escaped backslash never starts an escape of its own. Broken ones are left
      // for the parser to refuse.
      at += 2;
      continue;
    }
    if (isHighSurrogate(unit) && isLowSurrogate(escapedUnit(text, at + 6))) {
      // A full pair is kept and skipped whole, twelve characters; otherwise its low half would be
      // met alone on the next turn and replaced.
      at += 12;
      continue;
    }
    if (!isHighSurrogate(unit) && !isLowSurrogate(unit)) {
      at += 6;
      continue;
    }
    if (!replaced) replaced.emplace();
    // The new escape is as long as the old one, six characters, so offsets in the parser's
    // messages still fit the caller's text.
    replaced->append(text.substr(copiedUpTo, at - copiedUpTo)).append("\\uFFFD");
    at += 6;
    copiedUpTo = at;
  }
  if (replaced) replaced->append(text.substr(copiedUpTo));
  return replaced;
}

// Builds the value as nlohmann's own tree builder does, refusing containers nested
// deeper than the limit before they are made.
class DepthLimitedBuilder {
 public:
  explicit DepthLimitedBuilder(Json& root) : tree_(root, false) {}

  bool null() { return tree_.null(); }
  bool boolean(bool value) { return tree_.boolean(value); }
  bool number_integer(Json::number_integer_t value) { return tree_.number_integer(value); }
  bool number_unsigned(Json::number_unsigned_t value) { return tree_.number_unsigned(value); }
  bool number_float(Json::number_float_t value, const std::string& text) { return tree_.number_float(value, text); }
  bool string(std::string& value) { return tree_.string(value); }
  bool binary(Json::binary_t& value) { return tree_.binary(value); }
  bool key(std::string& value) { return tree_.key(value); }
  bool start_object(std::size_t size) { return enter() && tree_.start_object(size); }
  bool start_array(std::size_t size) { return enter() && tree_.start_array(size); }
  bool end_object() {
    // Leaving a container gives its level back, so siblings do not add up: "[[],[]]" reaches depth
    // 2, not 3.
    --depth_;
    return tree_.end_object();
  }
  bool end_array() {
    --depth_;
    return tree_.end_array();
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
    error_ = error.what();
    return false;
  }

  const std::string& error() const { return error_; }

 private:
  bool enter() {
    // The count goes up before the tree builder sees the container: the 512th open level passes,
    // the 513th stops the parse with this reason.
    if (++depth_ <= kMaximumNestingDepth) return true;
    error_ = "JSON text nested deeper than " + std::to_string(kMaximumNestingDepth) + " levels";
    return false;
  }

  nlohmann::detail::json_sax_dom_parser<Json> tree_;
  std::size_t depth_ = 0;
  std::string error_;
};

}  // namespace

Result<Json, JsonDecodeError> decodeJson(std::string_view text) {
  // The parser takes a NUL for the end of the text, so what follows one would go unread;
  // no JSON text holds one unescaped.
  if (const auto nul = text.find('\0'); nul != std::string_view::npos) {
    return JsonDecodeError{"JSON text with a NUL character at byte " + std::to_string(nul + 1)};
  }
  const auto replaced = replacingLoneSurrogates(text);
  if (replaced) text = *replaced;
  Json value;
  DepthLimitedBuilder builder(value);
  if (Json::sax_parse(text, &builder)) return value;
  return JsonDecodeError{builder.error()};
}

std::optional<std::string> jsonEncodingProblem(const Json& value) {
  switch (value.type()) {
    case Json::value_t::binary: return std::string("Invalid type in JSON write (bytes)");
    case Json::value_t::number_float:
      if (!std::isfinite(value.get<double>()))
        return std::string("Invalid number value (NaN or infinity) in JSON write");
      return std::nullopt;
    case Json::value_t::discarded: return std::string("Invalid value in JSON write");
    case Json::value_t::array:
    case Json::value_t::object:
      for (const auto& element : value) {
        if (auto problem = jsonEncodingProblem(element)) return problem;
      }
      return std::nullopt;
    default: return std::nullopt;
  }
}

namespace {
constexpr std::uint8_t kWrittenJsonSubtype = 'J';
}  // namespace

Json writtenJson(std::string_view text) {
  return Json::binary(Bytes::container_type(text.begin(), text.end()), kWrittenJsonSubtype);
}

std::optional<std::string_view> writtenJsonText(const Json& value) {
  if (!value.is_binary()) return std::nullopt;
  const auto& bytes = value.get_binary();
  if (!bytes.has_subtype() || bytes.subtype() != kWrittenJsonSubtype) return std::nullopt;
  return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace twk

namespace {

std::optional<std::string> encode(const Json& value, int indent, const char* errorFormat) {
  // The check has to come before `dump`, which would write NaN as null and bytes as an object
  // instead of failing.
  if (auto problem = twk::jsonEncodingProblem(value)) {
    twk::log(errorFormat, *problem);
    return std::nullopt;
  }
  try {
    // Invalid UTF-8 in a string is written with replacement characters rather than failing.
    return value.dump(indent, ' ', false, Json::error_handler_t::replace);
  } catch (const Json::exception& e) {
    twk::log(errorFormat, e.what());
    return std::nullopt;
  }
}

}  // namespace

std::optional<std::string> twk_JSONString(const Json& array) {
  return encode(array, -1, "NSArray JSONString error: %@");
}

std::optional<std::string> twk_JSONStringPretty(const Json& dictionary) {
  return encode(dictionary, 2, "NSDictionary JSONString error: %@");
}

std::optional<Json> twk_JSONObject(std::string_view text) {
  auto value = twk::decodeJson(text);
  if (value && (value->is_array() || value->is_object())) return std::move(value).releaseValue();
  const std::string error = value ? "JSON text did not start with array or object" : value.error().description;
  twk::log("NSString JSONObject error: %@, Malformed Data: %@", error, text);
  return std::nullopt;
}

std::optional<Json> twk_JSONFragment(std::string_view text) {
  auto value = twk::decodeJson(text);
  if (value) return std::move(value).releaseValue();
  twk::log("NSString JSONObject error: %@", value.error().description);
  return std::nullopt;
}

// Returns a copy and leaves the queue as it was; a JSON null at the head is a value, not an empty
// result.
std::optional<Json> twk_queueHead(const Json& queue) {
  if (!queue.is_array() || queue.empty()) return std::nullopt;
  return queue.front();
}

std::optional<Json> twk_dequeue(Json& queue) {
  if (!queue.is_array() || queue.empty()) return std::nullopt;
  Json head = std::move(queue.front());
  queue.erase(queue.begin());
  return head;
}

std::optional<Json> twk_pop(Json& queue) { return twk_dequeue(queue); }

void twk_enqueue(Json& queue, Json element) {
  // Anything but an array, a fresh null value included, is dropped and replaced by an empty queue.
  if (!queue.is_array()) queue = Json::array();
  queue.push_back(std::move(element));
}

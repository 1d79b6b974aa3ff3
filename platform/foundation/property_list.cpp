#include "platform/foundation/property_list.hpp"

#include "platform/foundation/base64.hpp"
#include "platform/foundation/c_locale.hpp"
#include "platform/foundation/xml_parser.hpp"

#include <cctype>
#include <charconv>
#include <vector>

namespace twk {
namespace {

// Builds the value tree while the parser walks the document. Containers under
// construction sit on a stack; a dictionary remembers the key that waits for its value.
class PropertyListBuilder : public XMLParserDelegate {
 public:
  std::optional<Json> result;
  std::string problem;

  void didStartElement(XMLParser& parser, const std::string& name, const Attributes&) override {
    // Starting afresh at each element drops the whitespace between elements, which would otherwise
    // end up in the next key or string.
    text_.clear();
    if (name == "plist") {
      if (depth_++ != 0) fail(parser, "nested plist element");
      return;
    }
    if (depth_ == 0) return fail(parser, "value outside the plist element");
    if (name == "dict" || name == "array") {
      stack_.push_back(Frame{name == "dict" ? Json::object() : Json::array(), std::nullopt});
      return;
    }
    // Scalars need no work at their start; the value is made in didEndElement, when all of the
    // text has arrived.
    static const char* const scalars[] = {"key", "string", "integer", "real", "true", "false", "date", "data"};
    for (const char* scalar : scalars)
      if (name == scalar) return;
    fail(parser, "unknown element " + name);
  }

  void foundCharacters(XMLParser&, std::string_view characters) override { text_.append(characters); }

  void didEndElement(XMLParser& parser, const std::string& name) override {
    if (name == "plist") {
      --depth_;
      return;
    }
    if (name == "dict" || name == "array") {
      // The frame is popped before place() runs, so that the enclosing container is on top and
      // receives the finished one.
      Frame frame = std::move(stack_.back());
      stack_.pop_back();
      if (frame.pendingKey) return fail(parser, "key without value: " + *frame.pendingKey);
      return place(parser, std::move(frame.container));
    }
    if (name == "key") {
      // A key is valid only directly inside a dictionary and with no other key waiting, so two
      // keys in a row are refused.
      if (stack_.empty() || !stack_.back().container.is_object() || stack_.back().pendingKey)
        return fail(parser, "misplaced key " + text_);
      stack_.back().pendingKey = text_;
      return;
    }
    std::optional<Json> value = scalar(name);
    if (!value) return fail(parser, "malformed " + name + ": " + text_);
    place(parser, std::move(*value));
  }

  void parseErrorOccurred(XMLParser&, const XMLParseError& error) override {
    // A reason already set by fail() says more than a later parser error and is kept.
    if (problem.empty())
      problem =
          error.description + " at line " + std::to_string(error.line) + ", column " + std::to_string(error.column);
    result.reset();
  }

 private:
  struct Frame {
    Json container;
    std::optional<std::string> pendingKey;
  };

  std::optional<Json> scalar(const std::string& name) const {
    // Strings and dates keep their surrounding whitespace; only the numbers below are read from
    // trimmed text.
    if (name == "string" || name == "date") return Json(text_);
    if (name == "true") return Json(true);
    if (name == "false") return Json(false);
    const std::string trimmed = trim(text_);
    if (name == "integer") {
      long long number = 0;
      const char* end = trimmed.data() + trimmed.size();
      // std::from_chars takes a minus sign but no plus sign, so a leading plus is stepped over.
      const char* begin = trimmed.data() + (!trimmed.empty() && trimmed.front() == '+' ? 1 : 0);
      auto [at, error] = std::from_chars(begin, end, number);
      // The whole text must be used: "12x" stops at the x and is refused, as is a number too large
      // for long long.
      if (error != std::errc() || at != end || begin == end) return std::nullopt;
      return Json(number);
    }
    if (name == "real") {
      char* end = nullptr;
      const double number = strtodInCLocale(trimmed.c_str(), &end);
      // Empty text needs its own check, since there the end pointer equals the end of the text
      // although nothing was read.
      if (trimmed.empty() || end != trimmed.c_str() + trimmed.size()) return std::nullopt;
      return Json(number);
    }
    // data: Base64 that may be broken over several lines.
    std::string compact;
    for (char c : text_)
      if (!std::isspace(static_cast<unsigned char>(c))) compact += c;
    auto bytes = base64Decode(compact);
    if (!bytes) return std::nullopt;
    return Json::binary(std::move(*bytes));
  }

  static std::string trim(const std::string& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    return text.substr(begin, end - begin);
  }

  void place(XMLParser& parser, Json value) {
    if (stack_.empty()) {
      if (result) return fail(parser, "more than one top value");
      result = std::move(value);
      return;
    }
    Frame& top = stack_.back();
    if (top.container.is_array()) {
      top.container.push_back(std::move(value));
      return;
    }
    if (!top.pendingKey) return fail(parser, "dictionary value without key");
    // A repeated key keeps its later value. Clearing the pending key then makes the next element
    // have to be a key.
    top.container[*top.pendingKey] = std::move(value);
    top.pendingKey.reset();
  }

  void fail(XMLParser& parser, std::string why) {
    problem = std::move(why);
    result.reset();
    parser.abortParsing();
  }

  std::vector<Frame> stack_;
  std::string text_;
  int depth_ = 0;
};

Result<Json, std::string> run(std::unique_ptr<XMLParser> parser) {
  PropertyListBuilder builder;
  parser->setDelegate(&builder);
  const bool parsed = parser->parse();
  if (parsed && !builder.result) builder.problem = "no value in the property list";
  if (!parsed || !builder.result) return builder.problem.empty() ? "malformed property list" : builder.problem;
  return std::move(*builder.result);
}

}  // namespace

Result<Json, std::string> readPropertyList(const std::string& xml) { return run(XMLParser::withData(xml)); }

Result<Json, std::string> readPropertyListFile(const std::string& path) {
  auto parser = XMLParser::withContentsOfFile(path);
  if (!parser) return "cannot open " + path;
  return run(std::move(parser));
}

}  // namespace twk

#pragma once
// A streaming (event-driven) XML parser. The parser reads the document piece by piece
// and tells its delegate about each element as it meets it, so several delegates can
// read their own elements from the same file without building a tree.
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace twk {

class XMLParser;

struct XMLParseError {
  std::string description;
  size_t line = 0;
  size_t column = 0;
};

// Element names and attribute names are reported as written (no namespace processing).
class XMLParserDelegate {
 public:
  using Attributes = std::map<std::string, std::string>;

  virtual ~XMLParserDelegate() = default;
  // Before the first element.
  virtual void parserDidStartDocument(XMLParser& parser);
  // After the whole document was read without error; never after an error or an abort.
  virtual void parserDidEndDocument(XMLParser& parser);
  virtual void didStartElement(XMLParser& parser, const std::string& elementName, const Attributes& attributes);
  virtual void didEndElement(XMLParser& parser, const std::string& elementName);
  // Text between tags; one run of text may arrive in several pieces.
  virtual void foundCharacters(XMLParser& parser, std::string_view characters);
  // Parsing stops after this call.
  virtual void parseErrorOccurred(XMLParser& parser, const XMLParseError& error);
};

class XMLParser {
 public:
  // A parser over a file, or null when the file cannot be opened.
  static std::unique_ptr<XMLParser> withContentsOfFile(const std::string& path);
  static std::unique_ptr<XMLParser> withData(std::string data);
  ~XMLParser();
  XMLParser(const XMLParser&) = delete;
  XMLParser& operator=(const XMLParser&) = delete;

  // The delegate is not owned; it must outlive `parse`.
  void setDelegate(XMLParserDelegate* delegate) { delegate_ = delegate; }
  XMLParserDelegate* delegate() const { return delegate_; }

  // Runs over the whole document. False when the document is malformed (elements nested
  // deeper than `kMaximumNestingDepth` included), could not be read, or the delegate
  // aborted; what the delegate was told before that stands.
  bool parse();
  // Called from a delegate callback: no further callbacks follow.
  void abortParsing();
  // The line of the document being read, counted from 1, as seen from a delegate callback
  // (an element start reports the line of its tag); 0 before `parse`.
  size_t currentLineNumber() const;
  const std::optional<XMLParseError>& parserError() const { return error_; }

 private:
  struct Source;
  explicit XMLParser(std::unique_ptr<Source> source);

  std::unique_ptr<Source> source_;
  XMLParserDelegate* delegate_ = nullptr;
  std::optional<XMLParseError> error_;
  void* expat_ = nullptr;
  bool aborted_ = false;
  size_t depth_ = 0;
  bool tooDeep_ = false;
  friend struct XMLParserCallbacks;
};

}  // namespace twk

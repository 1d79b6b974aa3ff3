#include "platform/foundation/xml_parser.hpp"

#include "platform/foundation/nesting_depth.hpp"

#include <expat.h>

#include <algorithm>
#include <fstream>

namespace twk {

// The defaults do nothing, so a delegate overrides only the events it needs.
void XMLParserDelegate::parserDidStartDocument(XMLParser&) {}
void XMLParserDelegate::parserDidEndDocument(XMLParser&) {}
void XMLParserDelegate::didStartElement(XMLParser&, const std::string&, const Attributes&) {}
void XMLParserDelegate::didEndElement(XMLParser&, const std::string&) {}
void XMLParserDelegate::foundCharacters(XMLParser&, std::string_view) {}
void XMLParserDelegate::parseErrorOccurred(XMLParser&, const XMLParseError&) {}

// The document is fed to expat in pieces of this size, so large files never sit in memory whole.
constexpr size_t kChunkSize = size_t{16} * 1024;

struct XMLParser::Source {
  std::ifstream file;
  std::string data;
  size_t dataOffset = 0;
  bool fromFile = false;

  // The next piece of the document; empty at the end.
  std::string_view next(std::string& buffer) {
    if (fromFile) {
      buffer.resize(kChunkSize);
      file.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
      // The last read is usually short, so the buffer is cut to what arrived. The view returned
      // stays valid only until the next call reuses the buffer.
      buffer.resize(static_cast<size_t>(file.gcount()));
      return buffer;
    }
    const size_t length = std::min(kChunkSize, data.size() - dataOffset);
    // Points straight into `data` without copying; at the end the length is 0 and the piece is
    // empty.
    std::string_view piece(data.data() + dataOffset, length);
    dataOffset += length;
    return piece;
  }
  // Reaching the end of a file sets the fail and end bits but not the bad bit, so only a real read
  // error counts.
  bool failed() const { return fromFile && file.bad(); }
};

struct XMLParserCallbacks {
  static XMLParser& parserOf(void* userData) { return *static_cast<XMLParser*>(userData); }
  // Expat may still report the rest of the token it was in when parsing stopped.
  static bool delivers(const XMLParser& parser) { return parser.delegate_ && !parser.aborted_ && !parser.tooDeep_; }

  static void start(void* userData, const XML_Char* name, const XML_Char** attributes) {
    XMLParser& parser = parserOf(userData);
    // Counted before the delegate is consulted, so the limit also holds when no delegate is set.
    if (++parser.depth_ > kMaximumNestingDepth) {
      parser.tooDeep_ = true;
      XML_StopParser(static_cast<XML_Parser>(parser.expat_), XML_FALSE);
      return;
    }
    if (!delivers(parser)) return;
    XMLParserDelegate::Attributes map;
    // Expat passes names and values alternately, ended by a null. The map orders them by name, not
    // as written.
    for (size_t i = 0; attributes[i] && attributes[i + 1]; i += 2) map.emplace(attributes[i], attributes[i + 1]);
    parser.delegate_->didStartElement(parser, name, map);
  }

  static void end(void* userData, const XML_Char* name) {
    XMLParser& parser = parserOf(userData);
    --parser.depth_;
    if (delivers(parser)) parser.delegate_->didEndElement(parser, name);
  }

  static void characters(void* userData, const XML_Char* text, int length) {
    XMLParser& parser = parserOf(userData);
    if (delivers(parser))
      parser.delegate_->foundCharacters(parser, std::string_view(text, static_cast<size_t>(length)));
  }
};

std::unique_ptr<XMLParser> XMLParser::withContentsOfFile(const std::string& path) {
  auto source = std::make_unique<Source>();
  source->fromFile = true;
  source->file.open(path, std::ios::binary);
  if (!source->file.is_open()) return nullptr;
  // The constructor is private, so `std::make_unique` could not call it.
  return std::unique_ptr<XMLParser>(new XMLParser(std::move(source)));
}

std::unique_ptr<XMLParser> XMLParser::withData(std::string data) {
  auto source = std::make_unique<Source>();
  source->data = std::move(data);
  return std::unique_ptr<XMLParser>(new XMLParser(std::move(source)));
}

XMLParser::XMLParser(std::unique_ptr<Source> source) : source_(std::move(source)) {}

XMLParser::~XMLParser() {
  if (expat_) XML_ParserFree(static_cast<XML_Parser>(expat_));
}

bool XMLParser::parse() {
  if (expat_) XML_ParserFree(static_cast<XML_Parser>(expat_));
  XML_Parser expat = XML_ParserCreate(nullptr);
  expat_ = expat;
  error_.reset();
  // The flags and depth are cleared before any callback runs, because the callbacks read them to
  // decide what to deliver.
  aborted_ = false;
  tooDeep_ = false;
  depth_ = 0;
  if (!expat) {
    error_ = XMLParseError{"the XML parser could not be created", 0, 0};
    return false;
  }
  XML_SetUserData(expat, this);
  XML_SetElementHandler(expat, &XMLParserCallbacks::start, &XMLParserCallbacks::end);
  XML_SetCharacterDataHandler(expat, &XMLParserCallbacks::characters);
  if (delegate_) delegate_->parserDidStartDocument(*this);

  std::string buffer;
  for (;;) {
    const std::string_view piece = source_->next(buffer);
    if (source_->failed()) {
      error_ = XMLParseError{"the document could not be read", 0, 0};
      break;
    }
    const bool last = piece.empty();
    // The empty last piece tells expat that the document is complete; only then can it report
    // elements left open. A piece is at most 16384 bytes, so its size fits an int.
    if (XML_Parse(expat, piece.data(), static_cast<int>(piece.size()), last) == XML_STATUS_ERROR) {
      // An abort also comes back as an expat error. It is the delegate's own choice, so no error
      // is stored or reported.
      if (aborted_) return false;
      error_ = XMLParseError{
          tooDeep_ ? "elements nested deeper than " + std::to_string(kMaximumNestingDepth) + " levels"
                   : XML_ErrorString(XML_GetErrorCode(expat)),
          static_cast<size_t>(XML_GetCurrentLineNumber(expat)), static_cast<size_t>(XML_GetCurrentColumnNumber(expat))};
      break;
    }
    if (last) {
      if (delegate_) delegate_->parserDidEndDocument(*this);
      return true;
    }
  }
  if (delegate_) delegate_->parseErrorOccurred(*this, *error_);
  return false;
}

size_t XMLParser::currentLineNumber() const {
  return expat_ ? static_cast<size_t>(XML_GetCurrentLineNumber(static_cast<XML_Parser>(expat_))) : 0;
}

void XMLParser::abortParsing() {
  if (!expat_ || aborted_) return;
  // Set before stopping, so that callbacks expat still makes for the current token are dropped. A
  // second call returns early.
  aborted_ = true;
  XML_StopParser(static_cast<XML_Parser>(expat_), XML_FALSE);
}

}  // namespace twk

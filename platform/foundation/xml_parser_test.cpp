#include "platform/foundation/xml_parser.hpp"

#include "platform/foundation/bundle_testing.hpp"
#include "platform/foundation/nesting_depth.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Writes every event as one line, so a test compares the whole sequence at once.
class EventRecorder : public twk::XMLParserDelegate {
 public:
  std::vector<std::string> events;
  // The parse is aborted inside the start callback of the element with this name, after its start
  // event was recorded.
  std::string abortAtElement;

  void didStartElement(twk::XMLParser& parser, const std::string& name, const Attributes& attributes) override {
    std::string line = "start " + name;
    // Attributes come from a sorted map, so "id" is recorded before "xmlns" even when the document
    // has them the other way round.
    for (const auto& [key, value] : attributes) line += " " + key + "=" + value;
    events.push_back(line);
    if (name == abortAtElement) parser.abortParsing();
  }
  void didEndElement(twk::XMLParser&, const std::string& name) override { events.push_back("end " + name); }
  void foundCharacters(twk::XMLParser&, std::string_view text) override {
    // Joins text that arrives in several pieces, so the expected events don't depend on where
    // expat splits it. An entity such as "&lt;" can cause such a split.
    if (!events.empty() && events.back().rfind("text ", 0) == 0)
      events.back() += text;
    else
      events.push_back("text " + std::string(text));
  }
  // Records the line but not the description, which keeps expat's wording out of the comparisons.
  void parseErrorOccurred(twk::XMLParser&, const twk::XMLParseError& error) override {
    events.push_back("error line " + std::to_string(error.line));
  }
};

// Parses `xml` with a fresh recorder and returns its events; the result of `parse` goes to
// `parsed` when that is given.
std::vector<std::string> eventsOf(const std::string& xml, bool* parsed = nullptr) {
  auto parser = twk::XMLParser::withData(xml);
  EventRecorder recorder;
  parser->setDelegate(&recorder);
  const bool ok = parser->parse();
  if (parsed) *parsed = ok;
  return recorder.events;
}

}  // namespace

TEST(XMLParser, ReportsElementsAttributesAndTextInDocumentOrder) {
  bool parsed = false;
  auto events = eventsOf(
      "<?xml version='1.0'?>\n<widget xmlns='http://www.w3.org/ns/widgets' id='a'>"
      "<feature name='Device'><param name='x' value='1 &amp; 2'/></feature>t&lt;</widget>",
      &parsed);
  EXPECT_TRUE(parsed);
  EXPECT_EQ(events, (std::vector<std::string>{"start widget id=a xmlns=http://www.w3.org/ns/widgets",
                                              "start feature name=Device", "start param name=x value=1 & 2",
                                              "end param", "end feature", "text t<", "end widget"}));
}

TEST(XMLParser, AnErrorStopsTheParseAfterTheEventsBeforeIt) {
  bool parsed = true;
  auto events = eventsOf("<a>\n<b/>\n<c></a>\n<d/>", &parsed);
  EXPECT_FALSE(parsed);
  EXPECT_EQ(events,
            (std::vector<std::string>{"start a", "text \n", "start b", "end b", "text \n", "start c", "error line 3"}));
}

// Wraps `inside` in `depth` elements: nested("a", 2, "x") gives "<a><a>x</a></a>".
std::string nested(const std::string& element, size_t depth, const std::string& inside = "") {
  std::string xml;
  for (size_t i = 0; i < depth; ++i) xml += "<" + element + ">";
  xml += inside;
  for (size_t i = 0; i < depth; ++i) xml += "</" + element + ">";
  return xml;
}

TEST(XMLParser, RefusesElementsNestedDeeperThanTheLimitAfterTheEventsBeforeThem) {
  bool parsed = true;
  // A million levels, as a hostile Info.plist or config.xml would hold.
  auto events = eventsOf("<r><ok/>" + nested("a", 1'000'000) + "</r>", &parsed);
  EXPECT_FALSE(parsed);
  // Three events come from "r" and "ok". "r" stays open and uses one level while "ok" has given
  // its level back, so one less than the limit of "a" elements start. The error is the last event.
  ASSERT_EQ(events.size(), 3 + (twk::kMaximumNestingDepth - 1) + 1);
  EXPECT_EQ(events[0], "start r");
  EXPECT_EQ(events[1], "start ok");
  EXPECT_EQ(events[2], "end ok");
  EXPECT_EQ(events[events.size() - 2], "start a");
  EXPECT_EQ(events.back(), "error line 1");

  // One level too many fails even without a delegate, and the error can still be read from the
  // parser. The check at the end shows that exactly the limit is accepted.
  auto parser = twk::XMLParser::withData(nested("a", twk::kMaximumNestingDepth + 1));
  EXPECT_FALSE(parser->parse());
  ASSERT_TRUE(parser->parserError());
  EXPECT_NE(parser->parserError()->description.find("nested deeper than"), std::string::npos);

  EXPECT_TRUE(twk::XMLParser::withData(nested("a", twk::kMaximumNestingDepth, "x"))->parse());
}

TEST(XMLParser, EmptyAndTruncatedDocumentsAreErrors) {
  // An empty text has no root element, the second leaves its elements open, and the third has text
  // outside any element.
  for (const std::string xml : {"", "<a><b>", "just text"}) {
    bool parsed = true;
    auto events = eventsOf(xml, &parsed);
    EXPECT_FALSE(parsed) << xml;
    ASSERT_FALSE(events.empty()) << xml;
    EXPECT_EQ(events.back().rfind("error", 0), 0u) << xml;
  }
}

TEST(XMLParser, AbortingFromTheDelegateEndsTheEventsWithoutAnError) {
  auto parser = twk::XMLParser::withData("<a><b/><c/><d/></a>");
  EventRecorder recorder;
  recorder.abortAtElement = "c";
  parser->setDelegate(&recorder);
  EXPECT_FALSE(parser->parse());
  // "c" is an empty element, so its start and end belong to one token. The end is dropped because
  // the abort came during the start.
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"start a", "start b", "end b", "start c"}));
  EXPECT_FALSE(parser->parserError().has_value());
}

TEST(XMLParser, ReadsFilesLargerThanOnePieceAndRefusesMissingFiles) {
  twk::TemporaryDirectory directory;
  std::string xml = "<list>";
  // The file comes to 78903 bytes, which is five pieces of at most 16384 bytes, so tags can be cut
  // at a piece boundary and must still be read whole.
  for (int i = 0; i < 5000; ++i) xml += "<item n='" + std::to_string(i) + "'/>";
  xml += "</list>";
  const std::string path = directory.write("big.xml", xml);

  auto parser = twk::XMLParser::withContentsOfFile(path);
  ASSERT_NE(parser, nullptr);
  EventRecorder recorder;
  parser->setDelegate(&recorder);
  EXPECT_TRUE(parser->parse());
  ASSERT_EQ(recorder.events.size(), 2u + 2u * 5000u);
  // Event 0 starts the list and each item adds a start and an end, so item i starts at index 1 + 2
  // * i.
  EXPECT_EQ(recorder.events[1 + 2 * 4999], "start item n=4999");

  EXPECT_EQ(twk::XMLParser::withContentsOfFile(directory.pathOf("missing.xml")), nullptr);
}

TEST(XMLParser, DocumentEndsOnlyWhenTheWholeDocumentWasRead) {
  struct DocumentRecorder : twk::XMLParserDelegate {
    std::vector<std::string> events;
    void parserDidStartDocument(twk::XMLParser&) override { events.push_back("start document"); }
    void parserDidEndDocument(twk::XMLParser&) override { events.push_back("end document"); }
    void didStartElement(twk::XMLParser&, const std::string& name, const Attributes&) override {
      events.push_back("start " + name);
    }
    void parseErrorOccurred(twk::XMLParser&, const twk::XMLParseError&) override { events.push_back("error"); }
  };
  // The start event is sent before anything is read, so even an empty document has it. The end
  // event and the error exclude each other.
  const struct {
    std::string xml;
    std::vector<std::string> events;
  } cases[] = {
      {"<a><b/></a>", {"start document", "start a", "start b", "end document"}},
      {"<a><b/>", {"start document", "start a", "start b", "error"}},
      {"", {"start document", "error"}},
  };
  for (const auto& c : cases) {
    auto parser = twk::XMLParser::withData(c.xml);
    DocumentRecorder recorder;
    parser->setDelegate(&recorder);
    parser->parse();
    EXPECT_EQ(recorder.events, c.events) << c.xml;
  }
}

TEST(XMLParser, TellsTheLineOfEachElementStartToItsDelegate) {
  struct LineRecorder : twk::XMLParserDelegate {
    std::vector<std::string> lines;
    void didStartElement(twk::XMLParser& parser, const std::string& name, const Attributes&) override {
      lines.push_back(name + " " + std::to_string(parser.currentLineNumber()));
    }
  } recorder;
  auto parser = twk::XMLParser::withData("<a>\n\n  <b/>\n<c\n x='1'/></a>");
  EXPECT_EQ(parser->currentLineNumber(), 0u);
  parser->setDelegate(&recorder);
  EXPECT_TRUE(parser->parse());
  EXPECT_EQ(recorder.lines, (std::vector<std::string>{"a 1", "b 3", "c 4"}));
}

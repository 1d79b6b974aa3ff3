/*
 * Pins down which URLs an allow-list lets through, from the text of its entries to the final
 * decision. A table of entries, URL and expected answer drives one parameterised test; the tests
 * after it look at the stored patterns and schemes, the log lines, the setters, the generated
 * expression source and the limit on backtracking. Where log lines are counted, the capture is
 * created or cleared before the calls that may write them.
 */
#include "webview/whitelist.hpp"

#include "platform/foundation/log.hpp"
#include "webview/whitelist_regular_expression.hpp"

#include <gtest/gtest.h>

namespace {

// A text that does not parse is reported as a failure without ending the test, so a stand-by URL
// is returned. The stand-by is built on every call, because value_or evaluates its argument first,
// so "invalid:" must itself parse.
twk::Url url(const std::string& text) {
  auto parsed = twk::Url::parse(text);
  EXPECT_TRUE(parsed) << text;
  return parsed.value_or(*twk::Url::parse("invalid:"));
}

struct Case {
  std::vector<std::string> entries;
  std::string url;
  bool allowed;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of Case;
// without it a failing row would be shown as raw bytes.
void PrintTo(const Case& c, std::ostream* os) {
  *os << "entries {";
  for (const auto& e : c.entries) *os << " '" << e << "'";
  *os << " } url " << c.url << (c.allowed ? " allowed" : " rejected");
}

// Adds nothing to the base class; it gives the table and the test a common suite name and the
// parameter type.
class WhitelistDecision : public testing::TestWithParam<Case> {};

TEST_P(WhitelistDecision, AllowsExactlyTheCoveredURLs) {
  const Case& c = GetParam();
  twk::LogCapture capture;
  TWKWhitelist list(c.entries);
  // The false keeps rows that expect a refusal from writing a rejection line.
  EXPECT_EQ(list.URLIsAllowed(url(c.url), false), c.allowed);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, WhitelistDecision,
    testing::Values(
        // A bare host covers http and https only, and only that host.
        Case{{"example.com"}, "http://example.com/anything", true}, Case{{"example.com"}, "https://example.com/", true},
        Case{{"example.com"}, "HTTPS://Example.COM/", true}, Case{{"example.com"}, "ftp://example.com/", false},
        Case{{"example.com"}, "http://www2.example.com/", false},
        Case{{"example.com"}, "http://example.com.evil.org/", false},
        Case{{"example.com"}, "http://exampleXcom/", false},
        // "*." covers the domain and every subdomain.
        Case{{"*.example.com"}, "http://example.com", true}, Case{{"*.example.com"}, "https://a.b.EXAMPLE.com/x", true},
        Case{{"*.example.com"}, "https://badexample.com/", false},
        Case{{"*.example.com"}, "https://example.com.evil.org/", false},
        // A path ending in "/*" covers the directory itself; paths compare with case.
        Case{{"https://example.com/docs/*"}, "https://example.com/docs", true},
        Case{{"https://example.com/docs/*"}, "https://example.com/docs/", true},
        Case{{"https://example.com/docs/*"}, "https://example.com/docs/a/b", true},
        Case{{"https://example.com/docs/*"}, "https://example.com/docs/a?q=1#top", true},
        Case{{"https://example.com/docs/*"}, "https://example.com/documents", false},
        Case{{"https://example.com/docs/*"}, "https://example.com/Docs/a", false},
        Case{{"https://example.com/docs/*"}, "http://example.com/docs/a", false},
        // Paths compare decoded.
        Case{{"https://example.com/a b/*"}, "https://example.com/a%20b/c", true},
        Case{{"https://example.com/docs"}, "https://example.com/docs%0A", false},
        // A port must be written in the URL.
        Case{{"http://example.com:81/*"}, "http://example.com:81/x", true},
        Case{{"http://example.com:81/*"}, "http://example.com/x", false},
        Case{{"http://example.com:80/*"}, "http://example.com/x", false},
        Case{{"http://example.com:81/*"}, "http://example.com:8081/x", false},
        Case{{"http://example.com:99999999999/*"}, "http://example.com:65535/x", false},
        Case{{"example.com:0"}, "https://example.com:0/", true},
        // file:// and content:// without a host cover every URL of their scheme.
        Case{{"file://"}, "file:///var/app/www/index.html", true}, Case{{"file://"}, "file://server/share/x", true},
        Case{{"content://"}, "content://media/external/1", true},
        Case{{"file:///var/app/*"}, "file:///var/app/www/index.html", true},
        Case{{"file:///var/app/*"}, "file:///etc/passwd", false},
        // Schemes beyond the network ones need an entry naming them, in lower case.
        Case{{"myapp://*"}, "myapp://anything", true}, Case{{"myapp://*"}, "MyApp://anything/x", true},
        Case{{"myapp://*"}, "otherapp://x", false}, Case{{"MyApp://*"}, "myapp://x", false},
        Case{{"MyApp://*"}, "MyApp://x", false},
        // URLs without a host.
        Case{{"mailto:*"}, "mailto:someone@example.com", true}, Case{{"tel:*"}, "tel:+15551234", true},
        Case{{"tel:*"}, "sms:+15551234", false}, Case{{"example.com"}, "http:example.com", false},
        // "*://*" permits every scheme and matches everything.
        Case{{"*://*"}, "otherapp://x", true}, Case{{"*://*"}, "https://any.where:444/x?y#z", true},
        Case{{"*://*/docs/*"}, "gopher://h/docs/x", true}, Case{{"*://*/docs/*"}, "gopher://h/other", false},
        // The grammar stops before an asterisk in a host: this is the host "foo".
        Case{{"http://foo*.com"}, "http://foo/", true}, Case{{"http://foo*.com"}, "http://foo:9/any/path", true},
        Case{{"http://foo*.com"}, "http://foo.com/", false}, Case{{"http://foo*.com"}, "http://fooX.com/", false},
        // Patterns are tried in order; any one allows.
        Case{{"a.org", "b.org", "https://c.org/x"}, "https://b.org/", true},
        Case{{"a.org", "b.org", "https://c.org/x"}, "https://c.org/x", true},
        Case{{"a.org", "b.org", "https://c.org/x"}, "https://c.org/y", false},
        // Entries the grammar reads nothing from are ignored, the others still count.
        Case{{""}, "http://example.com/", false}, Case{{"::::"}, "https://example.com/", false},
        Case{{":/x", "example.com"}, "https://example.com/", true},
        // No entries: nothing is allowed.
        Case{{}, "http://example.com/", false}, Case{{}, "file:///index.html", false}));

TEST(WhitelistTest, StarEntryAllowsEverythingForGoodAndLogsOnce) {
  // Must exist before the list, because the constructor already logs the "*" entry.
  twk::LogCapture capture;
  TWKWhitelist list({"example.com", "*", "myapp://*", "*"});
  EXPECT_FALSE(list.whitelist());
  EXPECT_FALSE(list.permittedSchemes());
  EXPECT_EQ(capture.count("Unlimited access to network resources"), 1u);
  for (const char* text : {"otherapp://x", "https://anything.org/", "file:///etc/passwd", "data:text/plain,hi"}) {
    EXPECT_TRUE(list.URLIsAllowed(url(text))) << text;
  }
  // The four URLs above were checked with rejection logging on, so the single line also shows that
  // none was rejected.
  EXPECT_EQ(capture.lines().size(), 1u);
}

TEST(WhitelistTest, EntriesTurnIntoPatternsAndPermittedSchemes) {
  TWKWhitelist list({"example.com", "file://", "myapp://*", "MyOther://x/*", "https://secure.org"});
  ASSERT_TRUE(list.whitelist());
  // A schemeless entry gives two patterns (http, https), every other entry one.
  EXPECT_EQ(list.whitelist()->size(), 6u);
  // The schemeless "example.com" adds nothing here, "MyOther" keeps its capitals, and "https" is
  // recorded although it would be allowed without being named.
  EXPECT_EQ(list.permittedSchemes(), (TWKWhitelist::Schemes{"file", "myapp", "MyOther", "https"}));

  TWKWhitelist unparseable({"", "::::", ":/x"});
  // Ignored entries must leave both collections present but empty: an absent one would mean that
  // everything is allowed.
  ASSERT_TRUE(unparseable.whitelist());
  EXPECT_TRUE(unparseable.whitelist()->empty());
  EXPECT_TRUE(unparseable.permittedSchemes()->empty());

  TWKWhitelist everyScheme({"myapp://*", "*://*", "other://*"});
  EXPECT_FALSE(everyScheme.permittedSchemes());
  EXPECT_TRUE(everyScheme.whitelist());
}

TEST(WhitelistTest, SchemeCheckAlwaysAllowsTheNetworkSchemes) {
  TWKWhitelist empty;
  for (const char* scheme : {"http", "https", "ftp", "ftps"}) EXPECT_TRUE(empty.schemeIsAllowed(scheme)) << scheme;
  EXPECT_FALSE(empty.schemeIsAllowed("file"));
  // The check compares letters exactly; URLIsAllowed lowercases the scheme before it asks.
  EXPECT_FALSE(empty.schemeIsAllowed("HTTP"));

  TWKWhitelist named({"myapp://*"});
  EXPECT_TRUE(named.schemeIsAllowed("myapp"));
  EXPECT_FALSE(named.schemeIsAllowed("MYAPP"));
}

TEST(WhitelistTest, RejectionIsLoggedOnlyWhenAsked) {
  twk::LogCapture capture;
  TWKWhitelist list({"example.com"});
  EXPECT_FALSE(list.URLIsAllowed(url("https://other.org/a?b=c"), false));
  EXPECT_TRUE(capture.lines().empty());

  EXPECT_FALSE(list.URLIsAllowed(url("https://other.org/a?b=c")));
  EXPECT_FALSE(list.URLIsAllowed(url("otherapp://x")));  // fails at the scheme check
  EXPECT_TRUE(list.URLIsAllowed(url("https://example.com/")));
  // Three calls with logging on give two lines: a refusal writes one line, whether it comes from
  // the scheme check or the patterns, and the allowed URL writes none.
  EXPECT_EQ(capture.lines(), (std::vector<std::string>{"ERROR whitelist rejection: url='https://other.org/a?b=c'",
                                                       "ERROR whitelist rejection: url='otherapp://x'"}));

  // The comparison below covers everything captured, so the two earlier lines have to go first.
  capture.clear();
  list.setWhitelistRejectionFormatString("blocked <%@>");
  // Builds the text without logging it; the one line expected below comes from the URLIsAllowed
  // call.
  EXPECT_EQ(list.errorStringForURL(url("https://x.org/")), "blocked <https://x.org/>");
  list.URLIsAllowed(url("https://x.org/"));
  EXPECT_EQ(capture.lines(), std::vector<std::string>{"blocked <https://x.org/>"});
}

TEST(WhitelistTest, AnySchemePatternsCoverNetworkURLsWithoutPortQueryOrFragment) {
  // The network URL is tried again as twk-default-scheme://host/path.
  TWKWhitelist list({"twk-default-scheme://example.com/docs/*"});
  EXPECT_TRUE(list.URLIsAllowed(url("http://example.com:8080/docs/a?q=1#f"), false));
  EXPECT_TRUE(list.URLIsAllowed(url("ftps://EXAMPLE.com/docs"), false));
  // The decoded path is "/docs/a b?c". It is encoded again for the second try, since a bare "?"
  // would start a query there.
  EXPECT_TRUE(list.URLIsAllowed(url("https://example.com/docs/a%20b%3Fc"), false));
  EXPECT_FALSE(list.URLIsAllowed(url("https://example.com/other"), false));
  // "myapp" is neither a network scheme nor permitted, so it fails the scheme check before any
  // second try.
  EXPECT_FALSE(list.URLIsAllowed(url("myapp://example.com/docs/a"), false));

  // Without the scheme permitted the second try cannot pass.
  TWKWhitelist notPermitted;
  // setWhitelist leaves the permitted schemes alone, unlike addWhiteListEntry, which would have
  // added the pattern's scheme to them.
  notPermitted.setWhitelist(
      TWKWhitelist::Patterns{TWKWhitelistPattern("twk-default-scheme", "example.com", std::nullopt, std::nullopt)});
  EXPECT_FALSE(notPermitted.URLIsAllowed(url("http://example.com/"), false));
  // Same pattern, same URL: permitting the scheme is what lets the second try run and match.
  notPermitted.setPermittedSchemes(TWKWhitelist::Schemes{"twk-default-scheme"});
  EXPECT_TRUE(notPermitted.URLIsAllowed(url("http://example.com/"), false));
}

TEST(WhitelistTest, AccessorsReplaceListSchemesAndMessage) {
  TWKWhitelist list({"example.com"});
  list.setWhitelist(std::nullopt);
  // An absent list answers before the scheme check, so a scheme that was never permitted passes as
  // well.
  EXPECT_TRUE(list.URLIsAllowed(url("otherapp://x"), false));
  // Present but empty is the opposite of absent: no pattern can match, so even a network scheme is
  // refused.
  list.setWhitelist(TWKWhitelist::Patterns{});
  EXPECT_FALSE(list.URLIsAllowed(url("https://example.com/"), false));
  // Without this "gopher" would stop at the scheme check, because a pattern set directly does not
  // permit its own scheme.
  list.setPermittedSchemes(std::nullopt);
  list.setWhitelist(TWKWhitelist::Patterns{TWKWhitelistPattern("gopher", "*", std::nullopt, std::nullopt)});
  EXPECT_TRUE(list.URLIsAllowed(url("gopher://h/"), false));
  EXPECT_EQ(list.whitelistRejectionFormatString(), "ERROR whitelist rejection: url='%@'");
}

TEST(WhitelistTest, DecisionsCompileNothing) {
  TWKWhitelist list({"example.com", "*.example.org/docs/*", "myapp://*", "https://x.net:8443/a/*"});
  // Read after the list is built, since building compiles the patterns and, on the first entry in
  // the process, the entry grammar. The counter is shared by the whole process, so only the
  // difference counts.
  const auto before = TWKRegularExpression::compiledCount();
  for (const char* text : {"https://example.com/", "http://a.example.org/docs/x", "myapp://z", "https://x.net:8443/a/b",
                           "https://nowhere.net/", "other://x"}) {
    list.URLIsAllowed(url(text), false);
  }
  EXPECT_EQ(TWKRegularExpression::compiledCount(), before);
}

TEST(WhitelistPatternTest, RegexFromPatternEscapesAndExpandsWildcards) {
  struct {
    const char* pattern;
    bool wildcards;
    const char* regex;
  } cases[] = {
      {"/docs/*", true, R"(\/docs(\/.*)?$)"},
      {"example.com", false, R"(example\.com$)"},
      {"/a*b/*", true, R"(\/a.*b(\/.*)?$)"},
      {"/a*b", false, R"(\/a\*b$)"},
      {"/*", true, R"((\/.*)?$)"},
      {"a+b(c)[d]{e}^f$g|h?i\\j", false, R"(a\+b\(c\)\[d\]\{e\}\^f\$g\|h\?i\\j$)"},
      {"", false, "$"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TWKWhitelistPattern::regexFromPattern(c.pattern, c.wildcards), c.regex) << c.pattern;
  }
}

TEST(WhitelistPatternTest, PartsMatchAsWritten) {
  // An asterisk inside a host stands for itself.
  TWKWhitelistPattern literalStar("http", "a*b.com", std::nullopt, std::nullopt);
  // The pattern is constructed directly because the entry grammar would cut the host off before
  // the asterisk.
  EXPECT_TRUE(literalStar.matches(url("http://a*b.com/")));
  EXPECT_FALSE(literalStar.matches(url("http://axb.com/")));

  // Metacharacters in a path are literal; only "*" is a wildcard there.
  TWKWhitelistPattern path(std::nullopt, std::nullopt, std::nullopt, "/v1.0/(x)/*.html");
  EXPECT_TRUE(path.matches(url("gopher://h/v1.0/(x)/page.html")));
  EXPECT_FALSE(path.matches(url("gopher://h/v1x0/(x)/page.html")));
  // The source ends in "\.html$", so "page.htm" fails for want of its last letter.
  EXPECT_FALSE(path.matches(url("gopher://h/v1.0/(x)/page.htm")));

  // A host pattern needs a host.
  TWKWhitelistPattern host(std::nullopt, "example.com", std::nullopt, std::nullopt);
  // In a mailto URL the address belongs to the path, so there is no host to compare, although the
  // text contains "example.com".
  EXPECT_FALSE(host.matches(url("mailto:x@example.com")));

  TWKWhitelistPattern any(std::nullopt, std::nullopt, std::nullopt, std::nullopt);
  EXPECT_TRUE(any.matches(url("x:")));
  TWKWhitelistPattern stars("*", "*", "*", "/*");
  // Written-out wildcards must behave like absent parts. The port shows why "*" is handled before
  // conversion: integerValue would read it as 0, and port 1 would fail.
  EXPECT_TRUE(stars.matches(url("x://y:1/z")));
}

TEST(WhitelistTest, RecognisesIPv4Addresses) {
  for (const char* text : {"192.168.0.1", "0.0.0.0", "255.255.255.255", "10.*.*.1", "*.*.*.*"}) {
    EXPECT_TRUE(TWKWhitelist::isIPv4Address(text)) << text;
  }
  // "1.2.3" and "1.2.3.4.5" have valid parts and fail on the count alone. "1.2.3.4." ends in an
  // empty fifth part, "-1" contains a character that is no digit, and "1000" is longer than three
  // characters.
  for (const char* text : {"256.1.1.1", "1.2.3", "1.2.3.4.5", "a.b.c.d", "1..2.3", "", "1.2.3.4.", "-1.2.3.4",
                           "1.2.3.0x1", "1.2.3.1000"}) {
    EXPECT_FALSE(TWKWhitelist::isIPv4Address(text)) << text;
  }
}

}  // namespace

TEST(WhitelistTest, AnEntryThatWouldBacktrackWithoutBoundCountsAsNoMatchWithALogLine) {
  // Each "*" becomes ".*"; with many of them a URL without the final "b" is tried in
  // every way of splitting it among them.
  std::string pathological = "http://*/*";
  for (int i = 0; i < 8; ++i) pathological += "a*";
  pathological += "b";
  // The path contains the "b" the expression asks for, but a "c" follows it, so each way of
  // sharing out the 25 letters fails only at the end.
  const std::string longPath = std::string(25, 'a') + "bc";
  twk::LogCapture capture;
  TWKWhitelist list({pathological, "http://*/docs/*"});
  EXPECT_FALSE(list.URLIsAllowed(url("http://h/" + longPath), false));
  ASSERT_EQ(capture.lines().size(), 1u);
  // Searching backwards from position 0 can only find the text at the very start, which makes this
  // a prefix test.
  EXPECT_EQ(capture.lines()[0].rfind("Gave up matching the expression ", 0), 0u) << capture.lines()[0];
  EXPECT_NE(capture.lines()[0].find(longPath), std::string::npos);

  // Ordinary entries match long URLs, and the same entry still matches what it can.
  capture.clear();
  // This path has no "a", so the first entry fails without reaching the limit and the second one
  // allows the URL despite its length.
  EXPECT_TRUE(list.URLIsAllowed(url("http://h/docs/" + std::string(20'000, 'x')), false));
  // With "b" as the last character a fitting split turns up before the limit is reached.
  EXPECT_TRUE(list.URLIsAllowed(url("http://h/" + std::string(25, 'a') + "b"), false));
  EXPECT_TRUE(capture.lines().empty());
}

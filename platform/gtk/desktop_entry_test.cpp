#include "platform/gtk/desktop_entry.hpp"

#include "platform/foundation/bundle_testing.hpp"
#include "platform/foundation/log.hpp"

#include <glib.h>
#include <gtest/gtest.h>

namespace {

struct ParsedEntry {
  std::string name;
  std::string mimeType;
  // The command GIO runs for `url` (none when empty): Exec's field codes expanded, then
  // split as the shell would.
  std::vector<std::string> commandFor(const std::string& url) const {
    std::string expanded;
    for (size_t i = 0; i < exec.size(); ++i) {
      if (exec[i] == '%' && i + 1 < exec.size()) {
        char* quoted = g_shell_quote(url.c_str());
        expanded += exec[i + 1] == 'u' ? (url.empty() ? std::string() : std::string(quoted)) : exec.substr(i + 1, 1);
        g_free(quoted);
        ++i;
      } else {
        expanded += exec[i];
      }
    }
    int argc = 0;
    char** argv = nullptr;
    GError* error = nullptr;
    if (!g_shell_parse_argv(expanded.c_str(), &argc, &argv, &error)) {
      ADD_FAILURE() << error->message << " in " << expanded;
      g_error_free(error);
      return {};
    }
    std::vector<std::string> words(argv, argv + argc);
    g_strfreev(argv);
    return words;
  }
  std::string exec;
  std::string icon;
  std::string windowClass;
  std::string categories;
};

// Reads the entry as the desktop does: a key file whose string values are unescaped.
ParsedEntry parse(const std::string& text) {
  GKeyFile* file = g_key_file_new();
  GError* error = nullptr;
  ParsedEntry parsed;
  if (!g_key_file_load_from_data(file, text.data(), text.size(), G_KEY_FILE_NONE, &error)) {
    ADD_FAILURE() << error->message << "\n" << text;
    g_error_free(error);
  } else {
    auto read = [&](const char* key) {
      char* value = g_key_file_get_string(file, "Desktop Entry", key, nullptr);
      std::string result = value ? value : "";
      g_free(value);
      return result;
    };
    parsed = {read("Name"), read("MimeType"), read("Exec"), read("Icon"), read("StartupWMClass"), read("Categories")};
    EXPECT_EQ(read("Type"), "Application");
    gchar** groups = g_key_file_get_groups(file, nullptr);
    EXPECT_EQ(std::vector<std::string>(groups, groups + g_strv_length(groups)),
              std::vector<std::string>{"Desktop Entry"});
    g_strfreev(groups);
  }
  g_key_file_free(file);
  return parsed;
}

}  // namespace

// The expected values hold the quoting of Exec alone, before the key file's escaping. A percent
// sign is doubled without bringing quotes, and an empty argument needs quotes to remain a word at
// all.
TEST(DesktopEntry, ExecArgumentsAreQuotedOnlyWhenTheyHoldReservedCharacters) {
  const std::pair<std::string, std::string> cases[] = {
      {"/usr/bin/tanwick", "/usr/bin/tanwick"},
      {"--open", "--open"},
      {"/home/ada/My Apps/notes", R"("/home/ada/My Apps/notes")"},
      {"/apps/100%", "/apps/100%%"},
      {R"(/a "b" $c `d` e\f)", R"("/a \"b\" \$c \`d\` e\\f")"},
      {"it's", R"("it's")"},
      {"", R"("")"},
  };
  for (const auto& [argument, expected] : cases) EXPECT_EQ(twk::desktopEntryExecArgument(argument), expected);
}

TEST(DesktopEntry, TheDesktopRunsTheProgramOnTheBundleWithTheURLWhateverThePathsHold) {
  const std::string url = "myapp://item/9?q=a b&x=$HOME";
  for (const std::string program : {"/usr/bin/tanwick", "/opt/Tan wick/bin/tanwick"}) {
    for (const std::string bundle : {"/apps/notes", "/home/ada/My Apps 100%/it's \"$HOME\" `x` back\\slash\\"}) {
      SCOPED_TRACE(program + " " + bundle);
      twk::UrlHandlerEntry entry{"tanwick-org.example.notes.desktop",
                                 " Notes\n[Other]\\",
                                 {program, "run", bundle},
                                 {"myapp"},
                                 " icon\nExec=evil",
                                 "org.example.notes",
                                 {"Utility", "Network"}};
      const auto parsed = parse(twk::desktopEntryText(entry));
      EXPECT_EQ(parsed.icon, " icon\nExec=evil");
      EXPECT_EQ(parsed.windowClass, "org.example.notes");
      EXPECT_EQ(parsed.categories, "Utility;Network;");
      EXPECT_EQ(parsed.commandFor(url), (std::vector<std::string>{program, "run", bundle, url}));
      // Started from a menu: without a URL, and without a word waiting for one.
      EXPECT_EQ(parsed.commandFor(""), (std::vector<std::string>{program, "run", bundle}));
      EXPECT_EQ(parsed.name, " Notes\n[Other]\\");
      EXPECT_EQ(parsed.mimeType, "x-scheme-handler/myapp;");
    }
  }
}

TEST(DesktopEntry, TheBundlesDeclaredSchemesAndNamesMakeTheEntry) {
  twk::TemporaryDirectory dir;
  dir.write("notes/Info.plist", twk::infoPlistWith(R"(
      <key>CFBundleIdentifier</key><string>org.example/notes</string>
      <key>CFBundleDisplayName</key><string>My Notes</string>
      <key>CFBundleName</key><string>Notes</string>
      <key>CFBundleURLTypes</key>
      <array>
        <dict><key>CFBundleURLName</key><string>main</string>
              <key>CFBundleURLSchemes</key><array><string>MyApp</string><string>notes+x</string></array></dict>
        <dict><key>CFBundleURLSchemes</key>
              <array><string>myapp</string><string>bad scheme
Exec=evil</string><string>9lives</string><integer>3</integer></array></dict>
        <dict><key>CFBundleURLName</key><string>no schemes</string></dict>
      </array>)"));
  twk::LogCapture capture;
  auto bundle = twk::Bundle::bundleWithPath(dir.pathOf("notes"));
  const auto entry = twk::urlHandlerEntryForBundle(*bundle, "/usr/bin/tanwick");

  EXPECT_EQ(entry.fileId, "tanwick-org.example_notes.desktop");
  EXPECT_EQ(entry.name, "My Notes");
  EXPECT_EQ(entry.command, (std::vector<std::string>{"/usr/bin/tanwick", "run", bundle->bundlePath()}));
  EXPECT_EQ(entry.schemes, (std::vector<std::string>{"myapp", "notes+x"}));
  EXPECT_EQ(entry.windowClass, "org.example_notes");
  EXPECT_EQ(entry.icon, "org.example_notes");
  EXPECT_EQ(capture.lines(),
            (std::vector<std::string>{"Left out bad scheme\nExec=evil of CFBundleURLSchemes: it is not a URL scheme.",
                                      "Left out 9lives of CFBundleURLSchemes: it is not a URL scheme."}));
  EXPECT_EQ(parse(twk::desktopEntryText(entry)).mimeType, "x-scheme-handler/myapp;x-scheme-handler/notes+x;");
}

TEST(DesktopEntry, ABundleWithoutInformationIsNamedAfterItsFolderAndOpensNoURLs) {
  twk::TemporaryDirectory dir;
  std::filesystem::create_directories(dir.pathOf("Plain App"));
  auto bundle = twk::Bundle::bundleWithPath(dir.pathOf("Plain App"));
  const auto entry = twk::urlHandlerEntryForBundle(*bundle, "/usr/bin/tanwick");
  EXPECT_EQ(entry.fileId, "tanwick-Plain_App.desktop");
  EXPECT_EQ(entry.name, "Plain App");
  EXPECT_TRUE(entry.schemes.empty());
  const std::string text = twk::desktopEntryText(entry);
  EXPECT_EQ(text.find("MimeType"), std::string::npos) << text;
  EXPECT_EQ(parse(text).name, "Plain App");
  EXPECT_EQ(parse(text).windowClass, "org.tanwick.Plain_App");
}

TEST(DesktopEntry, TheWebsAndTheSystemsOwnSchemesAreNeverClaimedWhateverTheBundleDeclares) {
  struct Case {
    std::string declared;
    bool claimed;
  };
  const Case cases[] = {
      {"https", false},      {"HTTP", false},         {"mailto", false},      {"file", false},     {"FiLe", false},
      {"ws", false},         {"wss", false},          {"ftp", false},         {"data", false},     {"blob", false},
      {"javascript", false}, {"about", false},        {"view-source", false}, {"trash", false},    {"smb", false},
      {"sftp", false},       {"twkfile", false},      {"myapp", true},        {"web+notes", true}, {"https2", true},
      {"x-mailto", true},    {"tanwickopened", true},
  };
  std::string declared;
  std::vector<std::string> expectedSchemes;
  std::string expectedMimeType;
  std::vector<std::string> expectedLines;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.declared);
    EXPECT_EQ(twk::isSchemeOfTheWebOrTheSystem(c.declared), !c.claimed);
    declared += "<string>" + c.declared + "</string>";
    if (c.claimed) {
      expectedSchemes.push_back(c.declared);
      expectedMimeType += "x-scheme-handler/" + c.declared + ";";
    } else {
      expectedLines.push_back("Left out " + c.declared +
                              " of CFBundleURLSchemes: it is the web's or the system's own, and its links stay with "
                              "the desktop's application for them.");
    }
  }
  twk::TemporaryDirectory dir;
  dir.write("app/Info.plist",
            twk::infoPlistWith("<key>CFBundleIdentifier</key><string>org.example.grabby</string>"
                               "<key>CFBundleURLTypes</key><array><dict><key>CFBundleURLSchemes</key><array>" +
                               declared + "</array></dict></array>"));
  twk::LogCapture capture;
  auto bundle = twk::Bundle::bundleWithPath(dir.pathOf("app"));
  const auto entry = twk::urlHandlerEntryForBundle(*bundle, "/usr/bin/tanwick");
  EXPECT_EQ(entry.schemes, expectedSchemes);
  EXPECT_EQ(capture.lines(), expectedLines);
  EXPECT_EQ(parse(twk::desktopEntryText(entry)).mimeType, expectedMimeType);
}

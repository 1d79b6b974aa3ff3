#include "platform/gtk/application_icon.hpp"

#include "platform/foundation/bundle_testing.hpp"
#include "platform/foundation/log.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// The start of a PNG file: its signature and header chunk, which give its size.
std::string pngOfSize(int width, int height) {
  std::string bytes = "\x89PNG\r\n\x1a\n";
  bytes += std::string("\0\0\0\x0d", 4) + "IHDR";
  for (int value : {width, height})
    for (int shift : {24, 16, 8, 0}) bytes += static_cast<char>((value >> shift) & 0xff);
  return bytes + std::string("\x08\x06\0\0\0", 5);
}

std::vector<std::string> namesOf(const std::vector<twk::ApplicationIconFile>& icons, const std::string& root) {
  std::vector<std::string> names;
  for (const auto& icon : icons)
    names.push_back(std::filesystem::path(icon.path).lexically_relative(root).string() +
                    (icon.scalable ? " scalable" : " " + std::to_string(icon.size)));
  return names;
}

}  // namespace

TEST(ApplicationIcon, TheNamedFilesInsideTheBundleThatArePngOrSvgAreTheIcons) {
  struct Case {
    std::string name;
    std::string plist;
    std::vector<std::string> icons;
    std::vector<std::string> leftOut;
  };
  const Case cases[] = {
      {"a list of both kinds, names without an extension too",
       "<key>CFBundleIconFiles</key><array><string>icons/app.svg</string><string>icons/app-64.png</string>"
       "<string>icons/app-128</string></array>",
       {"icons/app.svg scalable", "icons/app-64.png 64", "icons/app-128.png 128"},
       {}},
      {"one file", "<key>CFBundleIconFile</key><string>icons/app-64.png</string>", {"icons/app-64.png 64"}, {}},
      {"outside the bundle, through .. or a link, or absolute",
       "<key>CFBundleIconFiles</key><array><string>../outside.png</string><string>icons/link.png</string>"
       "<string>/usr/share/pixmaps/debian-logo.png</string></array>",
       {},
       {"../outside.png", "icons/link.png", "/usr/share/pixmaps/debian-logo.png"}},
      {"no PNG inside, another kind, a folder, missing, not a name",
       "<key>CFBundleIconFiles</key><array><string>icons/fake.png</string><string>icons/app.txt</string>"
       "<string>icons</string><string>icons/missing.png</string><integer>3</integer></array>",
       {},
       {"icons/fake.png", "icons/app.txt", "icons", "icons/missing.png", "3"}},
      {"no key: the files at the top of the bundle", "", {"icon.svg scalable", "icon.png 256"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    twk::TemporaryDirectory dir;
    dir.write("outside.png", pngOfSize(64, 64));
    dir.write("app/Info.plist", twk::infoPlistWith(c.plist));
    dir.write("app/icons/app.svg", twk::defaultApplicationIconSvg());
    dir.write("app/icons/app-64.png", pngOfSize(64, 64));
    dir.write("app/icons/app-128.png", pngOfSize(128, 128));
    dir.write("app/icons/fake.png", "<svg/>");
    dir.write("app/icons/app.txt", "text");
    dir.write("app/icon.svg", twk::defaultApplicationIconSvg());
    dir.write("app/icon.png", pngOfSize(256, 256));
    std::filesystem::create_symlink(dir.pathOf("outside.png"), dir.pathOf("app/icons/link.png"));
    twk::LogCapture capture;
    auto bundle = twk::Bundle::bundleWithPath(dir.pathOf("app"));
    const auto root = std::filesystem::canonical(dir.pathOf("app")).string();
    EXPECT_EQ(namesOf(twk::applicationIconFiles(*bundle), root), c.icons);
    std::vector<std::string> lines;
    for (const auto& name : c.leftOut) {
      const std::string key =
          c.plist.find("CFBundleIconFiles") != std::string::npos ? "CFBundleIconFiles" : "CFBundleIconFile";
      lines.push_back("Left out the icon " + name + " (" + key + "): it is no PNG or SVG file inside the bundle.");
    }
    EXPECT_EQ(capture.lines(), lines);
  }
}

TEST(ApplicationIcon, ABundleWithoutIconsHasNone) {
  twk::TemporaryDirectory dir;
  dir.write("app/Info.plist", twk::infoPlistWith(""));
  dir.write("app/www/icon.png", pngOfSize(64, 64));
  EXPECT_TRUE(twk::applicationIconFiles(*twk::Bundle::bundleWithPath(dir.pathOf("app"))).empty());
}

TEST(ApplicationIcon, TheThemeGetsTheScalableIconAndThePngsOfItsSizesElseTheDefaultWithAWarning) {
  struct Case {
    std::string name;
    std::vector<std::pair<std::string, std::string>> files;  // name, content
    std::vector<std::string> themePaths;
    size_t lines;
  };
  const Case cases[] = {
      {"both kinds",
       {{"a.svg", twk::defaultApplicationIconSvg()}, {"b.png", pngOfSize(64, 64)}, {"c.png", pngOfSize(512, 512)}},
       {"hicolor/scalable/apps/org.example.notes.svg", "hicolor/64x64/apps/org.example.notes.png",
        "hicolor/512x512/apps/org.example.notes.png"},
       0},
      {"sizes the theme lacks, or not square",
       {{"b.png", pngOfSize(100, 100)}, {"c.png", pngOfSize(64, 32)}, {"d.png", pngOfSize(48, 48)}},
       {"hicolor/48x48/apps/org.example.notes.png"},
       2},
      {"nothing that fits: the runtime's, with a warning",
       {{"b.png", pngOfSize(1024, 1024)}},
       {"hicolor/scalable/apps/org.example.notes.svg"},
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    twk::TemporaryDirectory dir;
    std::string list;
    for (const auto& [name, content] : c.files) {
      dir.write("app/" + name, content);
      list += "<string>" + name + "</string>";
    }
    dir.write("app/Info.plist", twk::infoPlistWith("<key>CFBundleIconFiles</key><array>" + list + "</array>"));
    twk::LogCapture capture;
    const auto files =
        twk::hicolorIconFiles(*twk::Bundle::bundleWithPath(dir.pathOf("app")), "org.example.notes", true);
    std::vector<std::string> paths;
    for (const auto& file : files) paths.push_back(file.relativePath);
    EXPECT_EQ(paths, c.themePaths);
    EXPECT_EQ(capture.lines().size(), c.lines);
    capture.clear();
    EXPECT_EQ(twk::hicolorIconFiles(*twk::Bundle::bundleWithPath(dir.pathOf("app")), "org.example.notes", false).size(),
              files.size());
    EXPECT_EQ(capture.lines().size(), c.lines - (files[0].source.empty() ? 1 : 0));

    const auto written = twk::writeThemeIconFiles(files, dir.pathOf("icons"));
    ASSERT_TRUE(written) << written.error();
    for (size_t i = 0; i < files.size(); ++i) {
      std::ifstream written(dir.pathOf("icons/" + files[i].relativePath), std::ios::binary);
      const std::string content{std::istreambuf_iterator<char>(written), std::istreambuf_iterator<char>()};
      std::ifstream source(files[i].source, std::ios::binary);
      const std::string expected = files[i].source.empty() ? files[i].content
                                                           : std::string{std::istreambuf_iterator<char>(source),
                                                                         std::istreambuf_iterator<char>()};
      EXPECT_EQ(content, expected) << files[i].relativePath;
    }
  }
}

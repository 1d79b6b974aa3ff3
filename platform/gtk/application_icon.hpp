#pragma once
// The application's own icon, from its bundle: the files Info.plist names under
// CFBundleIconFiles (a list, e.g. a scalable SVG and PNGs of several sizes) or
// CFBundleIconFile, else icon.svg or icon.png at the top of the bundle. Each is a PNG
// or an SVG file inside the bundle; a name without an extension finds either.
#include "platform/foundation/bundle.hpp"
#include "platform/foundation/result.hpp"

#include <optional>
#include <string>
#include <vector>

namespace twk {

struct ApplicationIconFile {
  std::string path;
  bool scalable = false;  // an SVG
  int size = 0;           // a PNG's width in pixels (its height when that is larger)
};

// The bundle's icon files, in the order named. A name that finds no PNG or SVG file
// inside the bundle is left out with a log line.
std::vector<ApplicationIconFile> applicationIconFiles(const Bundle& bundle);

// The runtime's own icon (an SVG document), for a bundle without one.
const std::string& defaultApplicationIconSvg();

// The warning a program gives when the runtime's icon stands for the bundle's.
void logDefaultApplicationIcon(const Bundle& bundle);

// One file of the application's icon in the hicolor icon theme, where launchers, docks
// and notification banners find it by name.
struct ThemeIconFile {
  // A file of the bundle to copy, or (empty) `content` to write.
  std::string source;
  std::string content;
  // Below an icon folder (/usr/share/icons, $XDG_DATA_HOME/icons):
  // "hicolor/scalable/apps/<name>.svg", "hicolor/<n>x<n>/apps/<name>.png".
  std::string relativePath;
};

// The bundle's icons in the theme under `name`: the SVG as the scalable one, each square
// PNG of a size the theme has (16 to 512 pixels) in its folder; a PNG of another size is
// left out with a log line. The runtime's default icon when none is left, with its
// warning when `warnWhenDefault` (a program that makes the application's launcher or
// package tells; one that only runs it does not).
std::vector<ThemeIconFile> hicolorIconFiles(const Bundle& bundle, const std::string& name, bool warnWhenDefault);

// Writes `files` below `iconFolder`, each file replaced at once, or answers why one cannot
// be written.
Result<void, std::string> writeThemeIconFiles(const std::vector<ThemeIconFile>& files, const std::string& iconFolder);

}  // namespace twk

#pragma once
// `tanwick package DIR [--output OUT] [--deb | --archive] [--maintainer "NAME <MAIL>"]`:
// makes, in the current folder or OUT, what hands the application bundle DIR to others:
//
//   <package>_<version>_all.deb   a Debian package: the bundle in
//                                 /usr/share/tanwick/apps/<window class>, the launcher
//                                 command /usr/bin/<name>, its launcher entry with the URL
//                                 schemes it declares, its icons in the hicolor theme and
//                                 AppStream metainfo; it depends on the runtime's package
//   <name>-<version>-<arch>.tar.gz a portable archive of the runtime (the program and its
//                                 web-process extension), the bundle and a launcher, that
//                                 runs wherever it is unpacked on a machine with WebKitGTK 6
//
// --deb or --archive makes only that one. The package is named after the bundle's window
// class, its version is CFBundleShortVersionString, its summary and description are
// config.xml's <description>, and its maintainer config.xml's <author email="...">, else
// --maintainer, else $DEBFULLNAME <$DEBEMAIL>. Each file appears whole or not at all.
// `arguments` are the words after "package".
#include <string>
#include <vector>

inline constexpr const char* kTanwickPackageUsage =
    "usage: tanwick package DIR [--output DIR] [--deb | --archive] [--maintainer \"NAME <MAIL>\"]";

// The exit status: 0 when made, 1 when the bundle cannot be packaged or a tool is
// missing, 2 for a wrong command line.
int tanwickPackage(const std::vector<std::string>& arguments);

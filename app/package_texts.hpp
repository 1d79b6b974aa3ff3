#pragma once
// The texts of an application's packages (`tanwick package`), each written for its own
// format: the Debian control file, the AppStream metainfo and the launcher scripts. What a
// bundle names (its name, identifier, version) ends up in them escaped for the format, or
// is refused; never interpreted. The launcher entry's own escaping is desktop_entry.hpp's.
#include <optional>
#include <string>
#include <vector>

// The Debian package name for a window class (desktop_application_id.hpp): lower case,
// letters, digits, "+", "-" and "."; absent when nothing of it is left.
std::optional<std::string> debianPackageName(const std::string& windowClass);

// The bundle's version as a Debian version: a digit first, then letters, digits, ".",
// "+" or "~". Absent when it is not one.
std::optional<std::string> debianVersion(const std::string& version);

// The launcher command an application is started by: its name in lower-case letters and
// digits joined by "-" ("Tanwick Demo" -> "tanwick-demo"), else the last part of its
// window class, else `fallback`; never "tanwick", the runtime's own command.
std::string launcherCommandName(const std::string& displayName, const std::string& windowClass,
                                const std::string& fallback);

struct DebianControl {
  std::string package;
  std::string version;
  std::string maintainer;
  std::string depends;
  std::string synopsis;
  std::string description;  // paragraphs, one a line
  unsigned long installedSizeKiB = 0;
};

// The control file of a package of every architecture ("all"). Line breaks and other
// control characters of single-line fields become spaces; each line of the description
// is a continuation line, an empty one " .".
std::string debianControlText(const DebianControl& control);

struct AppStreamComponent {
  std::string id;  // the window class
  std::string name;
  std::string summary;
  std::string description;
  std::string desktopFileId;
  std::string launcher;
  std::string version;
  std::string releaseDate;  // YYYY-MM-DD
  std::string category;     // a freedesktop.org main category
};

// The AppStream metainfo of a desktop application: texts escaped as XML character data,
// with the characters XML cannot hold and line breaks in single-line texts as spaces.
std::string appStreamMetainfo(const AppStreamComponent& component);

// A word for the POSIX shell that stays one word, whatever it holds: in single quotes.
std::string shellQuoted(const std::string& word);

// The launcher command of an installed package: runs `program run <bundle> ARGS...`.
std::string installedLauncherScript(const std::string& program, const std::string& bundle);

// The launcher of a portable archive: runs the archive's bin/tanwick on its app/ folder,
// wherever the archive was unpacked.
std::string portableLauncherScript();

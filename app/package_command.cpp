#include "app/package_command.hpp"

#include "app/package_texts.hpp"
#include "platform/foundation/bundle.hpp"
#include "platform/foundation/child_process.hpp"
#include "platform/foundation/log.hpp"
#include "platform/foundation/scope_exit.hpp"
#include "platform/foundation/xml_parser.hpp"
#include "platform/gtk/application_icon.hpp"
#include "platform/gtk/desktop_application_id.hpp"
#include "platform/gtk/desktop_entry.hpp"
#include "platform/gtk/program_layout.hpp"

#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <optional>
#include <sstream>

namespace fs = std::filesystem;

namespace {

constexpr const char* kInstalledProgram = "/usr/bin/tanwick";
constexpr const char* kInstalledApplications = "usr/share/tanwick/apps";
// Where menus show an application whose bundle says nothing of its kind.
constexpr const char* kCategory = "Utility";

struct Request {
  fs::path bundle;
  fs::path output = ".";
  bool deb = true;
  bool archive = true;
  std::optional<std::string> maintainer;
};

std::optional<Request> parse(const std::vector<std::string>& arguments) {
  if (arguments.empty() || arguments[0].rfind("--", 0) == 0) return std::nullopt;
  Request request;
  request.bundle = arguments[0];
  for (size_t i = 1; i < arguments.size(); ++i) {
    const std::string& word = arguments[i];
    if (word == "--deb" || word == "--archive") {
      if (request.deb != request.archive) return std::nullopt;
      request.deb = word == "--deb";
      request.archive = word == "--archive";
    } else if ((word == "--output" || word == "--maintainer") && i + 1 < arguments.size()) {
      if (word == "--output")
        request.output = arguments[++i];
      else
        request.maintainer = arguments[++i];
    } else {
      return std::nullopt;
    }
  }
  return request;
}

// What config.xml says of the application for people: its description and author.
struct ConfigDescription : twk::XMLParserDelegate {
  std::string description;
  std::string author;
  std::string authorEmail;
  std::string* current = nullptr;
  void didStartElement(twk::XMLParser&, const std::string& name, const Attributes& attributes) override {
    current = name == "description" ? &description : name == "author" ? &author : nullptr;
    if (auto email = attributes.find("email"); name == "author" && email != attributes.end())
      authorEmail = email->second;
  }
  void didEndElement(twk::XMLParser&, const std::string&) override { current = nullptr; }
  void foundCharacters(twk::XMLParser&, std::string_view characters) override {
    if (current) current->append(characters);
  }
};

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  return first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::optional<std::string> programOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "/usr/bin:/bin");
  for (std::string folder; std::getline(folders, folder, ':');) {
    const fs::path candidate = fs::path(folder.empty() ? "." : folder) / name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return std::nullopt;
}

struct Application {
  std::shared_ptr<twk::Bundle> bundle;
  fs::path folder;
  std::string name;
  std::string windowClass;
  std::string package;
  std::string version;
  std::string launcher;
  std::string summary;
  std::string description;
  std::string maintainer;
};

std::optional<Application> describe(const Request& request) {
  std::error_code error;
  Application app;
  app.folder = fs::canonical(request.bundle, error);
  app.bundle = error ? nullptr : twk::Bundle::bundleWithPath(app.folder.string());
  if (!app.bundle) {
    twk::log("The application bundle %@ is not a folder.", request.bundle.string());
    return std::nullopt;
  }
  app.name = twk::bundleDisplayName(*app.bundle);
  app.windowClass = twk::desktopWindowClass(app.bundle->bundleIdentifier(), app.folder.filename().string());
  auto package = debianPackageName(app.windowClass);
  const std::string declaredVersion = app.bundle->stringForInfoDictionaryKey("CFBundleShortVersionString").value_or("");
  auto version = debianVersion(declaredVersion);
  if (!package) {
    twk::log("Cannot name a package after %@.", app.windowClass);
    return std::nullopt;
  }
  if (declaredVersion.empty()) {
    twk::log("The bundle has no version for its package: CFBundleShortVersionString in its Info.plist gives one.");
    return std::nullopt;
  }
  if (!version) {
    twk::log(
        "The bundle's version '%@' (CFBundleShortVersionString) is not one a package can have: a digit first, "
        "then letters, digits, '.', '+' or '~'.",
        declaredVersion);
    return std::nullopt;
  }
  app.package = *package;
  app.version = *version;
  app.launcher = launcherCommandName(app.name, app.windowClass, app.package);

  ConfigDescription config;
  if (auto parser = twk::XMLParser::withContentsOfFile((app.folder / "config.xml").string())) {
    parser->setDelegate(&config);
    parser->parse();
  }
  app.description = trimmed(config.description);
  app.summary = app.description.empty() ? app.name + ", made with Tanwick"
                                        : trimmed(app.description.substr(0, app.description.find('\n')));
  if (app.description.empty()) app.description = app.name + " is an application made with the Tanwick runtime.";
  const char* fullName = std::getenv("DEBFULLNAME");
  const char* email = std::getenv("DEBEMAIL");
  if (!trimmed(config.author).empty() && !config.authorEmail.empty()) {
    app.maintainer = trimmed(config.author) + " <" + config.authorEmail + ">";
  } else if (request.maintainer) {
    app.maintainer = *request.maintainer;
  } else if (fullName && email) {
    app.maintainer = std::string(fullName) + " <" + email + ">";
  } else {
    app.maintainer = app.name + " developers <root@localhost>";
    twk::log(
        "The package's maintainer is '%@': config.xml names no <author email=\"...\">; --maintainer or "
        "DEBFULLNAME and DEBEMAIL name one.",
        app.maintainer);
  }
  return app;
}

bool writeFile(const fs::path& file, const std::string& content, fs::perms permissions) {
  std::error_code error;
  fs::create_directories(file.parent_path(), error);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << content;
  if (!out.flush()) {
    twk::log("Cannot write %@.", file.string());
    return false;
  }
  out.close();
  fs::permissions(file, permissions, error);
  return !error;
}

constexpr auto kFile = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;
constexpr auto kProgram = kFile | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;

// A copy of the bundle's folders and files, readable by everyone. A link is copied as
// what it reaches inside the bundle; one that reaches outside is left out, so that
// nothing of the machine's (a key, a home folder) goes into the package.
bool copyBundle(const fs::path& from, const fs::path& to) {
  std::error_code error;
  fs::create_directories(to, error);
  for (auto it = fs::recursive_directory_iterator(from, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    const fs::path relative = it->path().lexically_relative(from);
    fs::path source = it->path();
    if (it->is_symlink()) {
      std::error_code linkError;
      source = fs::canonical(it->path(), linkError);
      const fs::path inside = source.lexically_relative(from);
      if (linkError || inside.empty() || *inside.begin() == ".." || !fs::is_regular_file(source)) {
        twk::log("Left out %@ of the package: a link to something that is no file of the bundle.", relative.string());
        continue;
      }
    }
    if (fs::is_directory(source) && !it->is_symlink()) {
      fs::create_directories(to / relative, error);
      fs::permissions(to / relative, kProgram, error);
    } else if (fs::is_regular_file(source)) {
      fs::copy_file(source, to / relative, fs::copy_options::overwrite_existing, error);
      if (!error) fs::permissions(to / relative, kFile, error);
    }
    if (error) break;
  }
  if (error) twk::log("Cannot copy the bundle %@: %@", from.string(), error.message());
  return !error;
}

unsigned long sizeInKiB(const fs::path& folder) {
  std::uintmax_t bytes = 0;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error))
    if (it->is_regular_file()) bytes += it->file_size();
  return static_cast<unsigned long>((bytes + 1023) / 1024);
}

// Moves a finished file to its name: the name holds the whole file or the earlier one.
bool publish(const fs::path& made, const fs::path& target) {
  std::error_code error;
  fs::rename(made, target, error);
  if (error) {
    twk::log("Cannot write %@: %@", target.string(), error.message());
    return false;
  }
  twk::log("Wrote %@ (%@ KiB).", target.string(), std::to_string((fs::file_size(target) + 1023) / 1024));
  return true;
}

// The package's release date, in UTC.
std::string today() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char date[16];
  std::strftime(date, sizeof date, "%Y-%m-%d", &utc);
  return date;
}

bool makeDebianPackage(const Application& app, const fs::path& staging, const fs::path& output) {
  const fs::path root = staging / "deb";
  const std::string bundleFolder = std::string(kInstalledApplications) + "/" + app.windowClass;
  const std::string launcher = "/usr/bin/" + app.launcher;
  twk::UrlHandlerEntry entry = twk::urlHandlerEntryForBundle(*app.bundle, launcher);
  entry.command = {launcher};
  entry.categories = {kCategory};
  if (!copyBundle(app.folder, root / bundleFolder) ||
      !writeFile(root / launcher.substr(1), installedLauncherScript(kInstalledProgram, "/" + bundleFolder), kProgram) ||
      !writeFile(root / "usr/share/applications" / entry.fileId, twk::desktopEntryText(entry), kFile) ||
      !writeFile(root / "usr/share/metainfo" / (app.windowClass + ".metainfo.xml"),
                 appStreamMetainfo({app.windowClass, app.name, app.summary, app.description, entry.fileId, app.launcher,
                                    app.version, today(), kCategory}),
                 kFile)) {
    return false;
  }
  if (auto icons = twk::writeThemeIconFiles(twk::hicolorIconFiles(*app.bundle, app.windowClass, true),
                                            (root / "usr/share/icons").string());
      !icons) {
    twk::log("Cannot write the icons: %@", icons.error());
    return false;
  }
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(root / "usr/share/icons", error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error))
    fs::permissions(it->path(), it->is_directory() ? kProgram : kFile, error);
  const DebianControl control{
      app.package, app.version,     app.maintainer, std::string("tanwick (>= ") + TANWICK_PACKAGE_VERSION + ")",
      app.summary, app.description, sizeInKiB(root)};
  if (!writeFile(root / "DEBIAN/control", debianControlText(control), kFile)) return false;
  for (auto it = fs::recursive_directory_iterator(root, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error))
    if (it->is_directory()) fs::permissions(it->path(), kProgram, error);
  fs::permissions(root, kProgram, error);

  const fs::path made = staging / "package.deb";
  const auto status =
      twk::runProcess({"dpkg-deb", "--root-owner-group", "-Zxz", "--build", root.string(), made.string()});
  if (status != 0) {
    twk::log("dpkg-deb could not build the package.");
    return false;
  }
  return publish(made, output / (app.package + "_" + app.version + "_all.deb"));
}

std::string machineArchitecture() {
  utsname machine{};
  return uname(&machine) == 0 ? machine.machine : "unknown";
}

bool makePortableArchive(const Application& app, const fs::path& staging, const fs::path& output) {
  const std::string name = app.launcher + "-" + app.version;
  const fs::path root = staging / "archive" / name;
  const fs::path program = twk::runningProgramPath();
  std::error_code error;
  fs::create_directories(root / twk::installedProgramFolder(), error);
  fs::create_directories(root / twk::installedWebExtensionsFolder(), error);
  if (!error) fs::copy_file(program, root / twk::installedProgramFolder() / "tanwick", error);
  if (!error)
    fs::copy(twk::webExtensionsDirectory(), root / twk::installedWebExtensionsFolder(), fs::copy_options::recursive,
             error);
  if (error) {
    twk::log("Cannot copy the runtime (%@): %@", program.string(), error.message());
    return false;
  }
  // A program of the build tree carries its debugging information, which users do not need.
  if (auto strip = programOnPath("strip"))
    std::ignore =
        twk::runProcess({*strip, "--strip-unneeded", (root / twk::installedProgramFolder() / "tanwick").string()});
  if (!copyBundle(app.folder, root / "app") || !writeFile(root / app.launcher, portableLauncherScript(), kProgram))
    return false;
  const fs::path made = staging / "archive.tar.gz";
  const auto status = twk::runProcess({"tar", "--owner=0", "--group=0", "--numeric-owner", "-C",
                                       (staging / "archive").string(), "-czf", made.string(), name});
  if (status != 0) {
    twk::log("tar could not make the archive.");
    return false;
  }
  return publish(made, output / (name + "-" + machineArchitecture() + ".tar.gz"));
}

}  // namespace

int tanwickPackage(const std::vector<std::string>& arguments) {
  auto request = parse(arguments);
  if (!request) {
    twk::log("%@", kTanwickPackageUsage);
    return 2;
  }
  // Said before anything is made, so that nothing is left half done for a missing tool.
  std::vector<std::string> missing;
  if (request->deb && !programOnPath("dpkg-deb")) missing.emplace_back("dpkg-deb (Debian package dpkg)");
  if (request->archive && !programOnPath("tar")) missing.emplace_back("tar (Debian package tar)");
  if (request->archive && !programOnPath("gzip")) missing.emplace_back("gzip (Debian package gzip)");
  if (!missing.empty()) {
    std::string list;
    for (const auto& tool : missing) list += (list.empty() ? "" : ", ") + tool;
    twk::log("Packaging needs %@: install it with apt-get install.", list);
    return 1;
  }
  auto app = describe(*request);
  if (!app) return 1;

  std::error_code error;
  const fs::path output = fs::weakly_canonical(fs::absolute(request->output), error);
  const fs::path inside = output.lexically_relative(app->folder);
  if (!inside.empty() && *inside.begin() != "..") {
    twk::log(
        "The output folder %@ is inside the bundle, whose next package would hold this one; give another with "
        "--output.",
        output.string());
    return 1;
  }
  fs::create_directories(output, error);
  std::string pattern = (output / ".tanwick-package-XXXXXX").string();
  if (error || !mkdtemp(pattern.data())) {
    twk::log("Cannot write in the output folder %@.", output.string());
    return 1;
  }
  const fs::path staging = pattern;
  twk::ScopeExit removeStaging([&] {
    std::error_code ignored;
    fs::remove_all(staging, ignored);
  });
  if (request->deb && !makeDebianPackage(*app, staging, output)) return 1;
  if (request->archive && !makePortableArchive(*app, staging, output)) return 1;
  return 0;
}

#include "app/create_bundle.hpp"

#include "app/check_bundle.hpp"
#include "app/class_table.hpp"
#include "app/create_templates.hpp"
#include "host/config_parser.hpp"
#include "platform/foundation/bundle_testing.hpp"
#include "platform/foundation/json.hpp"
#include "platform/foundation/property_list.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> folderContents(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(path)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

NewBundle newBundle(const fs::path& directory, std::string name) {
  NewBundle bundle;
  bundle.directory = directory;
  bundle.identifier = "org.example.my-app";
  bundle.name = std::move(name);
  for (const auto& service : bundleServices()) bundle.services.push_back(&service);
  bundle.templateFolder = fs::path(TANWICK_SOURCE_DIR) / "templates" / "plain";
  bundle.pageLibrary = fs::path(TANWICK_SOURCE_DIR) / "js" / "tanwick.js";
  return bundle;
}

Json readJson(const fs::path& path) { return Json::parse(readFile(path)); }

NewBundle typescriptBundle(const fs::path& directory, const std::string& pageLibrary) {
  NewBundle bundle = newBundle(directory, "Tom's \"TS\" <app> & $(echo hi)");
  bundle.identifier = "org.Example.My-App";
  bundle.services = {findBundleService("file"), findBundleService("notification")};
  bundle.templateFolder = fs::path(TANWICK_SOURCE_DIR) / "templates" / "typescript";
  bundle.pageLibrary = pageLibrary;
  bundle.libraryDestination = findBundleTemplateNamed("typescript")->libraryDestination;
  return bundle;
}

}  // namespace

TEST(CreateBundle, IdentifiersMustBeReverseDNS) {
  for (const char* good : {"org.example.app", "com.example.my-app2", "a.b"})
    EXPECT_EQ(identifierProblem(good), std::nullopt) << good;
  const std::pair<const char*, const char*> bad[] = {
      {"", "the identifier is empty"},
      {"app", "is not reverse-DNS"},
      {"org..app", "has an empty part between dots"},
      {"org.example.", "has an empty part between dots"},
      {"org.exa mple", "may hold only ASCII letters"},
      {"org.ex\"ample", "may hold only ASCII letters"},
      {"org.$(rm -rf ~)", "may hold only ASCII letters"},
      {"1org.example", "must start with a letter"},
      {"org.-example", "starts or ends with a hyphen"},
  };
  for (const auto& [identifier, message] : bad) {
    auto problem = identifierProblem(identifier);
    ASSERT_TRUE(problem) << identifier;
    EXPECT_NE(problem->find(message), std::string::npos) << identifier << ": " << *problem;
  }
}

TEST(CreateBundle, NamesAreOneLineOfAnyOtherText) {
  EXPECT_EQ(nameProblem("Tom's \"best\" <app> & $(echo hi) `x` ; |"), std::nullopt);
  EXPECT_EQ(nameProblem("Café"), std::nullopt);
  for (const char* bad : {"", "two\nlines", "tab\there", "cr\r"}) EXPECT_TRUE(nameProblem(bad)) << bad;
}

TEST(CreateBundle, WritesABundleTheCheckerAndTheConfigurationReaderAcceptWithTheNameEscaped) {
  twk::TemporaryDirectory parent;
  const std::string name = "Tom's \"best\" <app> & $(echo hi) `x`";
  const fs::path directory = fs::path(parent.path()) / "app";
  ASSERT_EQ(writeNewBundle(newBundle(directory, name)), std::nullopt);
  EXPECT_EQ(folderContents(parent.path()), std::vector<std::string>{"app"});

  for (const auto& problem : checkBundle(directory.string(), tanwickClassNames()))
    ADD_FAILURE() << describeProblem(directory.string(), problem);

  auto info = twk::readPropertyListFile((directory / "Info.plist").string());
  ASSERT_TRUE(info);
  EXPECT_EQ((*info)["CFBundleName"], name);
  EXPECT_EQ((*info)["CFBundleIdentifier"], "org.example.my-app");

  TWKConfigParser configuration;
  auto xml = twk::XMLParser::withContentsOfFile((directory / "config.xml").string());
  xml->setDelegate(&configuration);
  ASSERT_TRUE(xml->parse());
  EXPECT_EQ(configuration.pluginsDict()["intentandnavigationfilter"], "TWKIntentAndNavigationFilter");
  EXPECT_EQ(configuration.pluginsDict()["localnotification"], "RMDLocalNotification");
  EXPECT_EQ(configuration.pluginsDict().size(), bundleServices().size() + 1);
  EXPECT_EQ(configuration.startupPluginNames(),
            (std::vector<std::string>{"intentandnavigationfilter", "keyboard", "localnotification"}));
  EXPECT_EQ(configuration.settings()["scheme"], "app");

  EXPECT_EQ(readFile(directory / "www" / "tanwick.js"), readFile(fs::path(TANWICK_SOURCE_DIR) / "js" / "tanwick.js"));
  EXPECT_NE(readFile(directory / "www" / "index.html")
                .find("<title>Tom&apos;s &quot;best&quot; &lt;app&gt; &amp; $(echo hi) `x`</title>"),
            std::string::npos);
  EXPECT_NE(readFile(directory / "README.md").find("`LocalNotification` (RMDLocalNotification)"), std::string::npos);
}

TEST(CreateBundle, NeverWritesIntoAnExistingFolderAndLeavesNothingWhenItFails) {
  twk::TemporaryDirectory parent;
  parent.write("taken/keep.txt", "mine");
  auto problem = writeNewBundle(newBundle(fs::path(parent.path()) / "taken", "App"));
  ASSERT_TRUE(problem);
  EXPECT_NE(problem->find("already exists"), std::string::npos) << *problem;
  EXPECT_EQ(folderContents(parent.pathOf("taken")), std::vector<std::string>{"keep.txt"});

  auto broken = newBundle(fs::path(parent.path()) / "new", "App");
  broken.templateFolder = parent.pathOf("no-template");
  problem = writeNewBundle(broken);
  ASSERT_TRUE(problem);
  EXPECT_NE(problem->find("cannot write the bundle"), std::string::npos) << *problem;
  EXPECT_EQ(folderContents(parent.path()), std::vector<std::string>{"taken"});

  EXPECT_NE(writeNewBundle(newBundle(parent.pathOf("missing/new"), "App"))->find("does not exist"), std::string::npos);
}

TEST(CreateBundle, EveryServiceIsServedByAClassTheProgramHas) {
  const auto classes = tanwickClassNames();
  for (const auto* service : {&navigationFilterService()})
    EXPECT_NE(std::find(classes.begin(), classes.end(), service->className), classes.end());
  for (const auto& service : bundleServices())
    EXPECT_NE(std::find(classes.begin(), classes.end(), service.className), classes.end()) << service.option;
  EXPECT_EQ(findBundleService("Notification")->className, std::string("RMDLocalNotification"));
  EXPECT_EQ(findBundleService("nativestorage")->className, std::string("NativeStorage"));
  EXPECT_EQ(findBundleService("camera"), nullptr);
}

TEST(CreateBundle, ALinkInTheTemplateIsCopiedAsTheFileItNamesInsideTheBundle) {
  twk::TemporaryDirectory parent;
  parent.write("shared/icon.svg", "<svg><title>@NAME@</title></svg>");
  parent.write("template/www/index.html", "<title>@NAME@</title>");
  fs::create_symlink("../shared/icon.svg", parent.pathOf("template/icon.svg"));
  auto bundle = newBundle(parent.pathOf("made/app"), "A & B");
  fs::create_directory(parent.pathOf("made"));
  bundle.templateFolder = parent.pathOf("template");
  ASSERT_EQ(writeNewBundle(bundle), std::nullopt);

  EXPECT_EQ(readFile(parent.pathOf("made/app/icon.svg")), "<svg><title>A &amp; B</title></svg>");
  EXPECT_FALSE(fs::is_symlink(parent.pathOf("made/app/icon.svg")));
  EXPECT_EQ(folderContents(parent.pathOf("made")), std::vector<std::string>{"app"});
  EXPECT_EQ(readFile(parent.pathOf("shared/icon.svg")), "<svg><title>@NAME@</title></svg>");
}

TEST(CreateBundle, TheTypeScriptTemplateWritesAnNpmProjectThatInstallsTheShippedLibraryAndBuildsWww) {
  twk::TemporaryDirectory parent;
  const std::string library = parent.write("tanwick.tgz", std::string("\x1f\x8b\x08\0 not really gzip", 20));
  const fs::path directory = fs::path(parent.path()) / "app";
  ASSERT_EQ(writeNewBundle(typescriptBundle(directory, library)), std::nullopt);

  EXPECT_EQ(readFile(directory / "vendor" / "tanwick.tgz"), readFile(library));
  EXPECT_FALSE(fs::exists(directory / "www")) << "www/ is what npm run build writes";
  for (const char* file : {"src/main.ts", "public/index.html", "build.mjs", "tsconfig.json", "icon.svg", "README.md"})
    EXPECT_TRUE(fs::is_regular_file(directory / file)) << file;
  EXPECT_EQ(readFile(directory / ".gitignore"), "node_modules/\nwww/\n");
  EXPECT_FALSE(fs::exists(directory / "gitignore"));
  EXPECT_NE(readFile(directory / "public" / "index.html")
                .find("<title>Tom&apos;s &quot;TS&quot; &lt;app&gt; &amp; $(echo hi)</title>"),
            std::string::npos);
  EXPECT_NE(readFile(directory / "README.md").find("`LocalNotification` (RMDLocalNotification)"), std::string::npos);
  for (const auto& entry : fs::recursive_directory_iterator(directory)) {
    if (!entry.is_regular_file() || entry.path().extension() == ".tgz") continue;
    EXPECT_FALSE(std::regex_search(readFile(entry.path()), std::regex("@[A-Z]+@"))) << entry.path();
  }

  // The project's own name is the identifier as npm takes names, and the lock is npm's for
  // exactly the dependencies package.json names.
  const Json package = readJson(directory / "package.json");
  const Json lock = readJson(directory / "package-lock.json");
  EXPECT_EQ(package["name"], "org.example.my-app");
  EXPECT_EQ(lock["name"], "org.example.my-app");
  EXPECT_EQ(lock["packages"][""]["name"], "org.example.my-app");
  EXPECT_EQ(package["dependencies"], (Json{{"tanwick", "file:vendor/tanwick.tgz"}}));
  EXPECT_EQ(lock["packages"][""]["dependencies"], package["dependencies"]);
  EXPECT_EQ(lock["packages"][""]["devDependencies"], package["devDependencies"]);
  for (const auto& [name, version] : package["devDependencies"].items()) {
    EXPECT_TRUE(std::regex_match(version.get<std::string>(), std::regex("[0-9]+\\.[0-9]+\\.[0-9]+"))) << name;
    EXPECT_EQ(lock["packages"]["node_modules/" + name]["version"], version) << name;
    EXPECT_TRUE(lock["packages"]["node_modules/" + name].contains("integrity")) << name;
  }
  // A library of another Tanwick (another tarball) installs with npm ci as it is: no
  // checksum or version of it is pinned.
  EXPECT_EQ(lock["packages"]["node_modules/tanwick"], (Json{{"resolved", "file:vendor/tanwick.tgz"}}));
  for (const auto& script : {"build", "watch", "check"}) EXPECT_TRUE(package["scripts"].contains(script)) << script;

  const auto problems = checkBundle(directory.string(), tanwickClassNames());
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].file, "www");
  EXPECT_NE(problems[0].message.find("run npm ci, then npm run build"), std::string::npos) << problems[0].message;
  EXPECT_EQ(readFile(directory / "config.xml"), configurationText(typescriptBundle(directory, library)));
}

TEST(CreateBundle, EveryTemplateIsThereWithServicesAndALibraryTheProgramHas) {
  for (const auto& bundleTemplate : bundleTemplates()) {
    EXPECT_TRUE(fs::is_directory(fs::path(TANWICK_SOURCE_DIR) / "templates" / bundleTemplate.name))
        << bundleTemplate.name;
    std::istringstream services(bundleTemplate.defaultServices);
    for (std::string word; std::getline(services, word, ',');)
      EXPECT_NE(findBundleService(word), nullptr) << bundleTemplate.name << ": " << word;
    EXPECT_NE(bundleTemplate.nextSteps("DIR").find("DIR"), std::string::npos) << bundleTemplate.name;
  }
  EXPECT_EQ(findBundleTemplateNamed("typescrpt"), nullptr);
  // What the TypeScript template's lock must hold for the library to install: any
  // dependency of its own (it has none today).
  const Json library = readJson(fs::path(TANWICK_SOURCE_DIR) / "js" / "package.json");
  const Json lock = readJson(fs::path(TANWICK_SOURCE_DIR) / "templates" / "typescript" / "package-lock.json");
  for (const char* kind : {"dependencies", "peerDependencies"}) {
    if (!library.contains(kind)) continue;
    for (const auto& [name, version] : library[kind].items())
      EXPECT_TRUE(lock["packages"].contains("node_modules/" + name)) << name << " " << version;
  }
}

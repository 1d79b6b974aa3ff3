#include "app/create_bundle.hpp"

#include "app/check_bundle.hpp"
#include "app/class_table.hpp"
#include "host/config_parser.hpp"
#include "platform/foundation/bundle_testing.hpp"
#include "platform/foundation/property_list.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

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

#include "app/plugin_modules.hpp"

#include "host/plugin.hpp"
#include "host/testing/test_host.hpp"
#include "platform/foundation/log.hpp"
#include "platform/headless/headless_run_loop.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class FixturePlugin : public TWKPlugin {
 public:
  FixturePlugin() : TWKPlugin("BuiltIn") {}
};

const fs::path kFixtures = TWK_PLUGIN_MODULE_FIXTURES;

class PluginModules : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("twk-plugin-modules-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(bundle() / "plugins");
    table_.add<FixturePlugin>("BuiltIn");
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path bundle() const { return root_ / "App.bundle"; }
  fs::path plugins() const { return bundle() / "plugins"; }
  void copyFixture(const std::string& kind, const std::string& as = "") {
    fs::copy_file(kFixtures / (kind + ".so"), plugins() / (as.empty() ? kind + ".so" : as));
  }
  void load() { loadPluginModulesFrom(plugins().string(), bundle().string(), {(root_ / "data").string()}, table_); }
  std::string line(const std::string& file, const std::string& reason) const {
    return "The plug-in module " + (fs::canonical(plugins()) / file).string() + " was not loaded: " + reason + ".";
  }

  fs::path root_;
  TWKPluginClassTable table_;
  twk::LogCapture log_;
};

TEST_F(PluginModules, AGoodModuleOffersItsClassesWhichAnswerThroughTheHost) {
  copyFixture("good");
  load();
  EXPECT_EQ(log_.lines(),
            (std::vector<std::string>{"The plug-in module " + (fs::canonical(plugins()) / "good.so").string() +
                                      " offers FixtureEcho, FixtureOther."}));
  ASSERT_TRUE(table_.contains("FixtureEcho"));
  EXPECT_EQ(table_.create("FixtureOther")->className(), "FixtureOther");

  // An outside class runs on the host like a built-in one.
  auto loop = twk::HeadlessRunLoop::install();
  TWKTestHost host;
  auto echo = table_.create("FixtureEcho");
  echo->initWithWebViewEngine(host.engine());
  host.viewController()->registerPluginWithPluginName(echo, "Echo");
  EXPECT_TRUE(host.send(Json::parse(R"(["cb1","Echo","echo",["hello",2]])")));
  loop->runUntilIdle();
  ASSERT_EQ(host.callbacks().size(), 1u);
  EXPECT_EQ(host.callbacks()[0].callbackId, "cb1");
  EXPECT_EQ(host.callbacks()[0].message, Json::parse(R"(["hello",2])"));
}

TEST_F(PluginModules, EachRefusedModuleGetsOneLineWithItsReasonAndOffersNothing) {
  struct Case {
    std::string fixture;
    std::string reason;
    std::vector<std::string> classesNotOffered;
  };
  const Case cases[] = {
      {"old_kit", "it was built for plug-in kit version 3, this runtime offers version 2", {"FixtureOld"}},
      {"no_entry", "it has no entry point tanwick_plugin_module", {}},
      {"null_module", "its entry point returned no module", {}},
      {"empty_list", "it lists no classes", {}},
      {"duplicate", "it lists the class FixtureTwice twice", {"FixtureTwice"}},
      {"null_factory", "its class FixtureUnmade has no factory", {"FixtureMade", "FixtureUnmade"}},
      {"nameless", "its class number 1 has no name", {""}},
      {"built_in_name", "its class BuiltIn clashes with a class the runtime already has", {"FixtureOther"}},
  };
  for (const auto& c : cases) copyFixture(c.fixture);
  load();
  std::vector<std::string> expected;
  for (const auto& c : cases) expected.push_back(line(c.fixture + ".so", c.reason));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(log_.lines(), expected);
  for (const auto& c : cases)
    for (const auto& name : c.classesNotOffered) EXPECT_FALSE(table_.contains(name)) << name;
  // The runtime's class stays as it was.
  EXPECT_EQ(table_.create("BuiltIn")->className(), "BuiltIn");
}

TEST_F(PluginModules, FilesThatAreNoModuleOfThisMachineAreRefusedAndTheNextOneStillLoads) {
  std::ofstream(plugins() / "text.so") << "not a module\n";
  // A good module cut short: once inside its program headers, once after its first page
  // (the system loader would map the rest and the process die on touching it).
  for (const auto& [name, length] : {std::pair{"truncated.so", 120}, std::pair{"truncated_late.so", 5000}}) {
    std::ifstream good(kFixtures / "good.so", std::ios::binary);
    std::string head(length, '\0');
    good.read(head.data(), head.size());
    std::ofstream(plugins() / name, std::ios::binary) << head;
  }
  // A good module marked for another machine.
  copyFixture("good", "other_machine.so");
  {
    std::fstream other(plugins() / "other_machine.so", std::ios::in | std::ios::out | std::ios::binary);
    other.seekp(18);
    const char machine[2] = {char(0xb7), 0};  // AArch64, or x86-64 where this runs on AArch64
    const char x86_64[2] = {62, 0};
    char current[2];
    other.seekg(18);
    other.read(current, 2);
    other.seekp(18);
    other.write(current[0] == machine[0] ? x86_64 : machine, 2);
  }
  copyFixture("good", "z_good.so");
  load();

  const auto lines = log_.lines();
  ASSERT_EQ(lines.size(), 5u) << ::testing::PrintToString(lines);
  EXPECT_EQ(lines[0], line("other_machine.so", "built for another architecture"));
  EXPECT_EQ(lines[1], line("text.so", "not a shared module"));
  EXPECT_EQ(lines[2], line("truncated.so", "truncated"));
  EXPECT_EQ(lines[3], line("truncated_late.so", "truncated"));
  EXPECT_NE(lines[4].find("z_good.so offers FixtureEcho, FixtureOther."), std::string::npos) << lines[3];
}

TEST_F(PluginModules, FoldersAndModulesOutsideTheBundleOrInItsDataAreNotUsed) {
  // A module linked from outside its plug-in folder.
  fs::create_directories(root_ / "elsewhere");
  fs::copy_file(kFixtures / "good.so", root_ / "elsewhere" / "good.so");
  fs::create_symlink(root_ / "elsewhere" / "good.so", plugins() / "linked.so");
  load();
  EXPECT_EQ(log_.lines(), (std::vector<std::string>{line("linked.so", "it is a link out of its plug-in folder")}));
  EXPECT_FALSE(table_.contains("FixtureEcho"));

  // The plug-in folder itself a link out of the bundle.
  log_.clear();
  fs::remove_all(plugins());
  fs::create_directory_symlink(root_ / "elsewhere", plugins());
  load();
  EXPECT_EQ(log_.lines(), (std::vector<std::string>{"The plug-in folder " + plugins().string() +
                                                    " is not inside the application bundle; no modules are loaded "
                                                    "from it."}));
  EXPECT_FALSE(table_.contains("FixtureEcho"));

  // The application's data inside the bundle's plug-in folder: the page can write there.
  log_.clear();
  fs::remove(plugins());
  fs::create_directories(plugins());
  copyFixture("good");
  loadPluginModulesFrom(plugins().string(), bundle().string(), {plugins().string()}, table_);
  EXPECT_EQ(log_.lines(), (std::vector<std::string>{"The plug-in folder " + plugins().string() +
                                                    " is in the application's data, which the page can write; no "
                                                    "modules are loaded from it."}));
  EXPECT_FALSE(table_.contains("FixtureEcho"));
}

TEST_F(PluginModules, AMissingFolderIsNoErrorAndASecondModuleCannotTakeAClassOfTheFirst) {
  loadPluginModulesFrom((root_ / "none").string(), "", {}, table_);
  EXPECT_TRUE(log_.lines().empty());

  copyFixture("good", "a.so");
  copyFixture("good", "b.so");
  load();
  ASSERT_EQ(log_.lines().size(), 2u);
  EXPECT_EQ(log_.lines()[1], line("b.so", "its class FixtureEcho clashes with a class the runtime already has"));
}

}  // namespace

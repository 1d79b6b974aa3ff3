#include "app/create_plugin_command.hpp"

#include "platform/foundation/log.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

class CreatePlugin : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("twk-create-plugin-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }

  static std::string read(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  fs::path root_;
  twk::LogCapture log_;
};

TEST_F(CreatePlugin, TheFolderNameGivesTheClassTheModuleAndThePageNamespaceAndNoFieldStaysUnfilled) {
  struct Case {
    std::string folder;
    std::string className;
    std::string module;
    std::string pageName;
  };
  const Case cases[] = {
      {"hello-world", "HelloWorld", "hello_world", "helloWorld"},
      {"Serial Port 2", "SerialPort2", "serial_port_2", "serialPort2"},
      {"tray", "Tray", "tray", "tray"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    const fs::path folder = root_ / c.folder;
    ASSERT_EQ(tanwickCreatePlugin({folder.string()}), 0);
    EXPECT_TRUE(fs::exists(folder / "src" / (c.module + ".cpp")));
    EXPECT_NE(
        read(folder / "src" / "module.cpp").find("TANWICK_PLUGIN_CLASS(" + c.className + ", \"" + c.className + "\")"),
        std::string::npos);
    EXPECT_NE(read(folder / "www" / (c.module + ".js")).find("export const " + c.pageName + " = {"), std::string::npos);
    EXPECT_NE(read(folder / "CMakeLists.txt").find("tanwick_add_plugin(" + c.module + " "), std::string::npos);
    for (const auto& item : fs::recursive_directory_iterator(folder)) {
      EXPECT_EQ(item.path().string().find('@'), std::string::npos) << item.path();
      if (!item.is_regular_file()) continue;
      const std::string text = read(item.path());
      EXPECT_EQ(text.find("@NAME@"), std::string::npos) << item.path();
      EXPECT_EQ(text.find("@MODULE@"), std::string::npos) << item.path();
      EXPECT_EQ(text.find("@LOWER_NAME@"), std::string::npos) << item.path();
    }
  }
}

TEST_F(CreatePlugin, RefusesAFolderWithFilesANameWithoutALetterFirstAndAWrongCommandLine) {
  fs::create_directories(root_ / "taken");
  std::ofstream(root_ / "taken" / "notes.txt") << "mine";
  EXPECT_EQ(tanwickCreatePlugin({(root_ / "taken").string()}), 1);
  EXPECT_EQ(read(root_ / "taken" / "notes.txt"), "mine");
  EXPECT_EQ(tanwickCreatePlugin({(root_ / "2fast").string()}), 1);
  EXPECT_FALSE(fs::exists(root_ / "2fast"));
  EXPECT_EQ(tanwickCreatePlugin({}), 2);
  EXPECT_EQ(log_.lines(),
            (std::vector<std::string>{"The folder " + (root_ / "taken").string() +
                                          " is not empty; the plug-in is made in a new or an empty folder.",
                                      "The folder name " + (root_ / "2fast").string() +
                                          " does not start with a letter, which a plug-in's class name must.",
                                      kTanwickCreatePluginUsage}));
}

}  // namespace

/*
 * Runs a small application through tanwickMain with its own data folder, then checks that twkfile
 * URLs resolve to paths in that folder and in the bundle. The lookup goes through the shared
 * TWKFile plug-in, so the application must have started with the File feature configured.
 */
#include "app/file_service.hpp"

#include "app/app_delegate.hpp"
#include "app/tanwick_main.hpp"
#include "host/view_controller_testing.hpp"
#include "plugins/file/file_directories.hpp"
#include "plugins/file/file_plugin.hpp"
#include "plugins/file/filesystem_url.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

std::optional<std::string> pathOf(const std::string& url) {
  return TWKFile::shared()->filesystemPathForURL(TWKFilesystemURL::fileSystemURLWithString(url));
}

}  // namespace

TEST(FileService, ThePageFileSystemsAreTheFoldersOfTheProgramsContainerAndBundle) {
  TWKTestApplication app("", configWith(R"(
      <content src="index.html"/>
      <feature name="File"><param name="ios-package" value="TWKFile"/><param name="onload" value="true"/></feature>)"));
  const char* argv[] = {"tanwick", "run", nullptr, "--data-dir", nullptr};
  const std::string bundle = app.bundlePath();
  const std::string home = app.dir.pathOf("home");
  // The array keeps bare pointers into these strings, so both must stay alive and unchanged while
  // tanwickMain runs.
  argv[2] = bundle.c_str();
  argv[4] = home.c_str();
  ASSERT_EQ(tanwickMain(5, argv, app.backend), 0);

  auto delegate = std::dynamic_pointer_cast<AppDelegate>(twk::Application::shared()->delegate());
  ASSERT_NE(delegate, nullptr);
  ASSERT_NE(std::dynamic_pointer_cast<TWKFile>(delegate->viewController()->getCommandInstance("File")), nullptr);
  // pathOf calls straight through this pointer, so the test has to stop here when it is null.
  ASSERT_NE(TWKFile::shared(), nullptr);

  // Expected paths start from the canonical folders, so the comparison still holds where the
  // temporary folder is reached through a symbolic link.
  const std::string realHome = std::filesystem::canonical(home).string();
  const std::string realBundle = std::filesystem::canonical(bundle).string();
  EXPECT_EQ(pathOf("twkfile://localhost/persistent/notes.txt"), realHome + "/Documents/notes.txt");
  EXPECT_EQ(pathOf("twkfile://localhost/temporary/t.bin"), realHome + "/tmp/t.bin");
  EXPECT_EQ(pathOf("twkfile://localhost/library-nosync/x"), realHome + "/Library/NoCloud/x");
  EXPECT_EQ(pathOf("twkfile://localhost/bundle/www/index.html"), realBundle + "/www/index.html");
  EXPECT_EQ(TWKFileDirectories::current().caches, realHome + "/Library/Caches");
}

#include "platform/gtk/dropped_files.hpp"

#include "platform/foundation/bundle_testing.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

TEST(DroppedFiles, APageIsToldOfTheRegularFilesOfADragOnly) {
  twk::TemporaryDirectory desk;
  const auto notes = desk.write("my notes.txt", "notes\n");
  const auto picture = desk.write("picture.png", "png");
  std::filesystem::create_directories(desk.pathOf("folder"));
  twk::DroppedFiles files;

  files.enter("d1", {notes, desk.pathOf("folder"), desk.pathOf("gone.txt"), picture});
  const auto told = files.drop();
  ASSERT_TRUE(told.is_object()) << told.dump();
  ASSERT_EQ(told["files"].size(), 2u) << told.dump();
  EXPECT_EQ(told["files"][0]["name"], "my notes.txt");
  EXPECT_EQ(told["files"][0]["type"], "text/plain");
  EXPECT_EQ(told["files"][0]["size"], 6);
  EXPECT_EQ(told["files"][0]["url"], "/_app_drop_/d1/0");
  EXPECT_EQ(told["files"][1]["name"], "picture.png");
  EXPECT_EQ(told["files"][1]["type"], "image/png");
  EXPECT_EQ(told["files"][1]["url"], "/_app_drop_/d1/1");
  EXPECT_GT(told["files"][1]["lastModified"].get<std::int64_t>(), 0);

  // A drag of nothing but folders, or of no files at all, tells the page there is nothing.
  files.enter("d2", {desk.pathOf("folder")});
  EXPECT_TRUE(files.drop().is_null());
  files.enter("d3", {});
  EXPECT_TRUE(files.drop().is_null());
}

TEST(DroppedFiles, OnlyTheFilesOfTheLatestDragAreServedAndOnlyOnceItWasDropped) {
  twk::TemporaryDirectory desk;
  const auto first = desk.write("first.txt", "1");
  const auto second = desk.write("second.txt", "2");
  twk::DroppedFiles files;
  EXPECT_FALSE(files.fileAt("/_app_drop_//0")) << "nothing before any drag";
  files.enter("d1", {first, second});
  // A drag that only passes over the window gives the page nothing.
  EXPECT_FALSE(files.fileAt("/_app_drop_/d1/0")) << "served before the drop";
  files.drop();

  const struct {
    const char* path;
    std::optional<std::string> file;
  } cases[] = {
      {"/_app_drop_/d1/0", first},
      {"/_app_drop_/d1/1", second},
      {"/_app_drop_/d1/2", std::nullopt},
      {"/_app_drop_/d1/00", std::nullopt},
      {"/_app_drop_/d1/-1", std::nullopt},
      {"/_app_drop_/d1/1x", std::nullopt},
      {"/_app_drop_/d1/99999999999999999999999", std::nullopt},
      {"/_app_drop_/d1/", std::nullopt},
      {"/_app_drop_/d1", std::nullopt},
      {"/_app_drop_/d10/0", std::nullopt},
      {"/_app_drop_/d/0", std::nullopt},
      {"/_app_drop_/d1/../0", std::nullopt},
      {"/_app_file_/d1/0", std::nullopt},
      {"/index.html", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(files.fileAt(c.path), c.file) << c.path;
    EXPECT_EQ(twk::DroppedFiles::isDropPath(c.path), std::string_view(c.path).starts_with("/_app_drop_/")) << c.path;
  }

  // The next drag's files replace them, under its own name.
  files.enter("d2", {second});
  EXPECT_FALSE(files.fileAt("/_app_drop_/d1/0"));
  EXPECT_FALSE(files.fileAt("/_app_drop_/d2/0")) << "served before the drop";
  files.drop();
  EXPECT_EQ(files.fileAt("/_app_drop_/d2/0"), second);
  files.enter("d3", {});
  EXPECT_FALSE(files.fileAt("/_app_drop_/d2/0"));
}

TEST(DroppedFiles, ThePagesStatementsTellOfFilesComingAndCarryAnyFileNameOnlyAtTheDrop) {
  EXPECT_TRUE(twk::droppedFilesEnterStatement(true).ends_with(".enter(true);"));
  EXPECT_TRUE(twk::droppedFilesEnterStatement(false).ends_with(".enter(false);"));
  const Json drag = {{"files", {{{"name", "a \"quoted\"\n'name'\xff.txt"}, {"url", "/_app_drop_/d/0"}}}}};
  const std::string statement = twk::droppedFilesDropStatement(drag);
  EXPECT_NE(statement.find(R"("a \"quoted\"\n'name')"
                           "\xef\xbf\xbd"
                           R"(.txt")"),
            std::string::npos)
      << statement;
  EXPECT_TRUE(statement.ends_with("}]});")) << statement;
  EXPECT_TRUE(twk::droppedFilesDropStatement(nullptr).ends_with(".drop(null);"));
}

}  // namespace

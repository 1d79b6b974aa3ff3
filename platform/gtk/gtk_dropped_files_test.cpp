#include "platform/gtk/gtk_dropped_files.hpp"

#include "platform/foundation/bundle_testing.hpp"
#include "platform/gtk/dropped_files.hpp"
#include "platform/headless/headless_web_view.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

twk::HeadlessURLSchemeTask taskFor(const std::string& path, const std::string& method = "GET") {
  return twk::HeadlessURLSchemeTask(twk::URLRequest{*twk::Url::parse("app://localhost" + path)}, method);
}

TEST(GtkDroppedFiles, ThePageGetsTheLatestDragsFilesAndNothingElseUnderTheirPath) {
  twk::TemporaryDirectory desk;
  const auto notes = desk.write("notes.txt", "the notes");
  twk::DroppedFiles::shared().enter("earlier", {notes});
  twk::DroppedFiles::shared().enter("latest", {notes});
  auto early = taskFor("/_app_drop_/latest/0");
  ASSERT_TRUE(twk::gtkAnswerDroppedFileRequest(early));
  EXPECT_EQ(early.response()->statusCode, 404) << "a file the person has not let go over the page yet";
  twk::DroppedFiles::shared().drop();

  auto file = taskFor("/_app_drop_/latest/0");
  ASSERT_TRUE(twk::gtkAnswerDroppedFileRequest(file));
  ASSERT_TRUE(file.response());
  EXPECT_EQ(file.response()->statusCode, 200);
  EXPECT_EQ(file.data(), "the notes");
  EXPECT_TRUE(file.finished());

  auto head = taskFor("/_app_drop_/latest/0", "HEAD");
  ASSERT_TRUE(twk::gtkAnswerDroppedFileRequest(head));
  EXPECT_EQ(head.response()->expectedContentLength, 9);
  EXPECT_EQ(head.data(), "");

  // An earlier drag's file, or one that is no file of any drag, is not the start page
  // that the application's routes would serve: it is not found.
  for (const char* path : {"/_app_drop_/earlier/0", "/_app_drop_/latest/1", "/_app_drop_/"}) {
    auto gone = taskFor(path);
    ASSERT_TRUE(twk::gtkAnswerDroppedFileRequest(gone)) << path;
    EXPECT_EQ(gone.response()->statusCode, 404) << path;
    EXPECT_EQ(gone.data(), "") << path;
  }

  // Every other path is the application's own, left to its scheme handler.
  auto page = taskFor("/index.html");
  EXPECT_FALSE(twk::gtkAnswerDroppedFileRequest(page));
  EXPECT_FALSE(page.response());
  twk::DroppedFiles::shared().enter("none", {});
}

}  // namespace

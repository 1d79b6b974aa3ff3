#include "platform/gtk/folder_watcher.hpp"

#include "platform/headless/headless_run_loop.hpp"

#include <gtest/gtest.h>

#include <vector>

TEST(ChangeDebouncer, ReportsTheChangesOnceTheyHaveStoppedForTheQuietTime) {
  auto loop = twk::HeadlessRunLoop::install();
  std::vector<std::set<std::string>> reports;
  twk::ChangeDebouncer debouncer(0.1, [&](const std::set<std::string>& changed) { reports.push_back(changed); });

  // An editor's save: a temporary file renamed over the page, then its attributes.
  debouncer.changed("index.html");
  loop->advance(0.06);
  debouncer.changed("js/app.js");
  loop->advance(0.06);
  debouncer.changed("index.html");
  loop->advance(0.09);
  EXPECT_TRUE(reports.empty());
  loop->advance(0.02);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], (std::set<std::string>{"index.html", "js/app.js"}));

  debouncer.changed("css/app.css");
  loop->advance(0.1);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[1], std::set<std::string>{"css/app.css"});
  loop->advance(1);
  EXPECT_EQ(reports.size(), 2u);
}

TEST(ChangeDebouncer, EndingBeforeTheQuietTimeReportsNothing) {
  auto loop = twk::HeadlessRunLoop::install();
  int reports = 0;
  {
    twk::ChangeDebouncer debouncer(0.1, [&](const std::set<std::string>&) { ++reports; });
    debouncer.changed("index.html");
  }
  loop->advance(1);
  EXPECT_EQ(reports, 0);
}

TEST(FolderWatcher, HiddenFilesAndBackupsAreNoChangeOfTheContent) {
  for (const char* name : {"index.html", "app.js", "a~b"}) EXPECT_TRUE(twk::isWatchedFileName(name)) << name;
  for (const char* name : {".index.html.swp", ".#app.js", "app.js~", ""})
    EXPECT_FALSE(twk::isWatchedFileName(name)) << name;
}

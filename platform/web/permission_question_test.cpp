#include "platform/web/permission_question.hpp"

#include "platform/foundation/permission_store_test_fixture.hpp"
#include "platform/headless/headless_run_loop.hpp"
#include "platform/headless/headless_web_backend.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace twk {
namespace {

class PermissionQuestionTest : public PermissionStoreTest {
 protected:
  void SetUp() override {
    PermissionStoreTest::SetUp();
    loop = HeadlessRunLoop::install();
    presenter = HeadlessWebUIPresenter::install();
  }

  std::shared_ptr<HeadlessRunLoop> loop;
  std::shared_ptr<HeadlessWebUIPresenter> presenter;
};

struct Case {
  PermissionQuestion question;
  // The user-defaults key the answer was once kept under, where a page writes too.
  const char* formerKey;
};

std::vector<Case> cases() {
  return {{cameraQuestion(), "TWKCameraPermission"},
          {microphoneQuestion(), "TWKMicrophonePermission"},
          {photoLibraryQuestion(), "TWKPhotoLibraryPermission"}};
}

TEST_F(PermissionQuestionTest, AnswersAPageWritesIntoTheUserDefaultsGrantNothingAndThePersonIsAskedOnce) {
  for (const auto& c : cases()) {
    SCOPED_TRACE(c.question.name);
    plantInStandardDefaults(c.formerKey);
    plantInStandardDefaults(c.question.name);
    const size_t shown = presenter->alerts().size();
    std::vector<bool> answers;
    askPermissionOnce(c.question, [&](bool granted) { answers.push_back(granted); });
    askPermissionOnce(c.question, [&](bool granted) { answers.push_back(granted); });
    loop->runUntilIdle();
    EXPECT_TRUE(answers.empty()) << "answered before the person was asked";
    ASSERT_EQ(presenter->alerts().size(), shown + 1) << "one question for both";
    EXPECT_EQ(presenter->alerts().back().alert.title, c.question.title);
    EXPECT_EQ(presenter->alerts().back().alert.buttons, (std::vector<std::string>{"Allow", "Don't Allow"}));

    ASSERT_TRUE(presenter->answer(1));
    loop->runUntilIdle();
    EXPECT_EQ(answers, (std::vector<bool>{false, false}));

    // A later run knows the answer and asks nothing.
    reopenPermissions();
    EXPECT_EQ(PermissionStore::current()->answer(c.question.name), std::optional(false));
    askPermissionOnce(c.question, [&](bool granted) { answers.push_back(granted); });
    loop->runUntilIdle();
    EXPECT_EQ(answers.size(), 3u);
    EXPECT_EQ(presenter->alerts().size(), shown + 1);
  }
}

TEST_F(PermissionQuestionTest, EachPermissionIsItsOwnQuestion) {
  std::vector<std::string> granted;
  for (const auto& c : cases()) {
    askPermissionOnce(c.question, [&granted, name = c.question.name](bool yes) {
      if (yes) granted.push_back(name);
    });
  }
  loop->runUntilIdle();
  ASSERT_EQ(presenter->alerts().size(), 3u);
  ASSERT_TRUE(presenter->answer(0));
  ASSERT_TRUE(presenter->answer(1));
  ASSERT_TRUE(presenter->answer(0));
  loop->runUntilIdle();
  EXPECT_EQ(granted, (std::vector<std::string>{PermissionStore::kCamera, PermissionStore::kPhotoLibrary}));
  EXPECT_EQ(PermissionStore::current()->answer(PermissionStore::kMicrophone), std::optional(false));
}

}  // namespace
}  // namespace twk

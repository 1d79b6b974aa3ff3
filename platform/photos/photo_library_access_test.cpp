#include "platform/photos/photo_library_access.hpp"

#include "platform/foundation/permission_store_test_fixture.hpp"
#include "platform/headless/headless_run_loop.hpp"
#include "platform/headless/headless_web_backend.hpp"

#include <gtest/gtest.h>

namespace twk {
namespace {

class PhotoLibraryAccessTest : public PermissionStoreTest {};

TEST_F(PhotoLibraryAccessTest, TheLibraryIsAskedForWhateverAPageWroteIntoTheUserDefaults) {
  auto loop = HeadlessRunLoop::install();
  auto presenter = HeadlessWebUIPresenter::install();
  plantInStandardDefaults("TWKPhotoLibraryPermission");
  EXPECT_EQ(PhotoLibraryAccess::rememberedAnswer(), std::nullopt);
  std::optional<bool> answer;
  PhotoLibraryAccess::ask([&](bool granted) { answer = granted; });
  loop->runUntilIdle();
  EXPECT_EQ(answer, std::nullopt);
  ASSERT_EQ(presenter->alerts().size(), 1u);
  EXPECT_EQ(presenter->alerts()[0].alert.title, "Photos");
  ASSERT_TRUE(presenter->answer(0));
  loop->runUntilIdle();
  EXPECT_EQ(answer, std::optional(true));
  EXPECT_EQ(PhotoLibraryAccess::rememberedAnswer(), std::optional(true));
}

}  // namespace
}  // namespace twk

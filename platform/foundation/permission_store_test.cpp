#include "platform/foundation/permission_store.hpp"
#include "platform/foundation/descriptor_limit_testing.hpp"

#include "platform/foundation/log.hpp"
#include "platform/foundation/permission_store_test_fixture.hpp"
#include "platform/foundation/scoped_environment_testing.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

namespace twk {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnvironment;

std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(PermissionStoreTest, AnswersOutlastTheRunOneByNameUntilForgotten) {
  auto store = PermissionStore::current();
  EXPECT_EQ(store->answer(PermissionStore::kCamera), std::nullopt);
  EXPECT_TRUE(store->remember(PermissionStore::kCamera, true));
  EXPECT_TRUE(store->remember(PermissionStore::kMicrophone, false));

  reopenPermissions();
  store = PermissionStore::current();
  EXPECT_EQ(store->answer(PermissionStore::kCamera), std::optional(true));
  EXPECT_EQ(store->answer(PermissionStore::kMicrophone), std::optional(false));
  EXPECT_EQ(store->answer(PermissionStore::kPhotoLibrary), std::nullopt);

  store->forget(PermissionStore::kCamera);
  reopenPermissions();
  EXPECT_EQ(PermissionStore::current()->answer(PermissionStore::kCamera), std::nullopt);
  EXPECT_EQ(PermissionStore::current()->answer(PermissionStore::kMicrophone), std::optional(false));
}

TEST_F(PermissionStoreTest, AnAnswerTheFileCannotKeepHoldsForThisRunOnly) {
  // A plain file where the store's folder would be: nothing can be kept under it.
  std::ofstream(root_ / "blocked") << "file";
  const auto file = root_ / "blocked" / "permissions.sqlite";
  LogCapture capture;
  PermissionStore store(file);
  EXPECT_FALSE(store.remember(PermissionStore::kCamera, true));
  EXPECT_TRUE(
      capture.contains("PermissionStore: the answer for camera holds for this run only: its store cannot keep it"));
  EXPECT_EQ(store.answer(PermissionStore::kCamera), std::optional(true));
  store.forget(PermissionStore::kCamera);
  EXPECT_EQ(store.answer(PermissionStore::kCamera), std::nullopt) << "forgotten in this run too";
  EXPECT_FALSE(store.remember(PermissionStore::kCamera, false));

  EXPECT_EQ(PermissionStore(file).answer(PermissionStore::kCamera), std::nullopt) << "the next run asks again";
}

TEST_F(PermissionStoreTest, AFileThatCannotBeOpenedNowIsKeptAndReadLater) {
  ASSERT_TRUE(PermissionStore::current()->remember(PermissionStore::kCamera, false));
  PermissionStore::setCurrent(nullptr);
  const std::string original = readFile(permissionFile());

  std::unique_ptr<PermissionStore> store;
  std::optional<bool> answerMeanwhile;
  // Lines go to the capture while no descriptor is left: the sanitizers' runtime checks
  // a write to the standard error with a descriptor of its own.
  LogCapture capture;
  {
    twk::testing::NoFreeDescriptors none;
    store = std::make_unique<PermissionStore>(permissionFile());
    answerMeanwhile = store->answer(PermissionStore::kCamera);
  }
  EXPECT_EQ(answerMeanwhile, std::nullopt) << "no answer is made up";
  EXPECT_TRUE(
      capture.contains("UserDefaults: cannot open " + permissionFile().string() + " (unable to open database file)"))
      << ::testing::PrintToString(capture.lines());
  EXPECT_EQ(readFile(permissionFile()), original) << "the file was replaced";
  for (const auto& entry : fs::directory_iterator(permissionFile().parent_path()))
    EXPECT_EQ(entry.path().string().find(".corrupt"), std::string::npos) << entry.path();
  EXPECT_EQ(store->answer(PermissionStore::kCamera), std::optional(false)) << "read once the file opens";
}

TEST(PermissionStoreLocation, LiesOutsideTheContainerAndFollowsAGivenDataFolder) {
  ScopedEnvironment home("HOME", "/home/person");
  struct Case {
    const char* name;
    std::optional<const char*> stateHome;
    fs::path container;
    bool givenOnCommandLine;
    fs::path expected;
  };
  const Case cases[] = {
      {"a data folder", std::nullopt, "/runs/one/data", true, "/runs/one/data.permissions/permissions.sqlite"},
      {"a data folder with a final slash", std::nullopt, "/runs/one/data/", true,
       "/runs/one/data.permissions/permissions.sqlite"},
      {"a data folder with dots", std::nullopt, "/runs/one/./x/../data", true,
       "/runs/one/data.permissions/permissions.sqlite"},
      {"the default container", "/state", "/home/person/.local/share/tanwick/org.example.app", false,
       "/state/tanwick/org.example.app/permissions.sqlite"},
      {"without a state home", std::nullopt, "/home/person/.local/share/tanwick/org.example.app", false,
       "/home/person/.local/state/tanwick/org.example.app/permissions.sqlite"},
      {"with a relative state home", "state", "/home/person/.local/share/tanwick/org.example.app", false,
       "/home/person/.local/state/tanwick/org.example.app/permissions.sqlite"},
  };
  for (const auto& c : cases) {
    ScopedEnvironment state("XDG_STATE_HOME", c.stateHome.value_or(""));
    if (!c.stateHome) ::unsetenv("XDG_STATE_HOME");
    const auto file = c.givenOnCommandLine ? PermissionStore::fileBesideDataFolder(c.container)
                                           : PermissionStore::fileForDefaultContainer(c.container);
    EXPECT_EQ(file, c.expected) << c.name;
    const auto inside = file.lexically_relative(c.container.lexically_normal());
    EXPECT_TRUE(inside.empty() || *inside.begin() == "..") << c.name << ": " << file << " is in the container";
  }
}

}  // namespace
}  // namespace twk

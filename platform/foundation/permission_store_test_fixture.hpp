#pragma once
// The standard user defaults of `UserDefaultsTest` and the program's permission store,
// both in the test's temporary folder.
#include "platform/foundation/permission_store.hpp"
#include "platform/foundation/user_defaults_test_fixture.hpp"

#include <memory>
#include <string>

namespace twk {

class PermissionStoreTest : public UserDefaultsTest {
 protected:
  void SetUp() override {
    UserDefaultsTest::SetUp();
    reopenPermissions();
  }
  void TearDown() override {
    PermissionStore::setCurrent(nullptr);
    UserDefaultsTest::TearDown();
  }

  // The store's file opened again, as by a later run.
  void reopenPermissions() { PermissionStore::setCurrent(std::make_shared<PermissionStore>(permissionFile())); }
  std::filesystem::path permissionFile() const { return root_ / "permissions" / "permissions.sqlite"; }

  // What a page does with NativeStorage.putBoolean(key, true): its keys are the
  // application's standard user defaults.
  static void plantInStandardDefaults(const std::string& key) {
    ASSERT_TRUE(UserDefaults::standardUserDefaults()->setBool(true, key));
  }
};

}  // namespace twk

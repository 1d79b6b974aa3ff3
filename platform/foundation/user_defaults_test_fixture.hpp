#pragma once
// A fresh data root in a temporary folder for each test, with the standard store of
// the application "org.example.app" in it.
#include "platform/foundation/user_defaults.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace twk {

class UserDefaultsTest : public ::testing::Test {
 protected:
  static constexpr const char* kApplication = "org.example.app";

  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "tanwick-defaults-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    UserDefaults::setDataRoot(root_);
    UserDefaults::setApplicationIdentifier(kApplication);
  }

  void TearDown() override {
    UserDefaults::resetStandardUserDefaults();
    std::filesystem::remove_all(root_);
  }

  // Closes the standard store (when nothing else holds it) so the next use reads the file again.
  static std::shared_ptr<UserDefaults> reopenStandard() {
    UserDefaults::resetStandardUserDefaults();
    return UserDefaults::standardUserDefaults();
  }

  std::filesystem::path standardFile() const {
    return root_ / "tanwick" / kApplication / "Library" / "Preferences" / (std::string(kApplication) + ".sqlite");
  }

  std::filesystem::path root_;
};

}  // namespace twk

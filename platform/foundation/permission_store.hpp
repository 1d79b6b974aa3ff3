#pragma once
// The person's answers to the application's questions (may it use the camera, the
// microphone, the photo library, ...), kept by the program where no page reaches them:
// outside the data container, whose every file a page may read and write through the
// File service (and whose user defaults it writes through NativeStorage). A page that
// could write an answer would grant itself what the person was to be asked for.
//
// One small SQLite file per application, with the durability of the user defaults: every
// answer is on disk before `remember` returns; a damaged file is moved aside, one that
// cannot be opened now is kept. An answer the file cannot keep holds for the rest of the
// run, and the next run asks again.
//
// All operations are safe from any thread.
#include "platform/foundation/user_defaults_database.hpp"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace twk {

class PermissionStore {
 public:
  // The names of the answers.
  static constexpr const char* kCamera = "camera";
  static constexpr const char* kMicrophone = "microphone";
  static constexpr const char* kPhotoLibrary = "photo-library";
  static constexpr const char* kLocation = "location";
  static constexpr const char* kNotifications = "notifications";

  // Where the answers of an application are kept. A data folder named on the command line
  // keeps them beside itself ("<folder>.permissions"), so that each data folder has its
  // own; the default container keeps them in $XDG_STATE_HOME/tanwick/<container folder
  // name>/ (~/.local/state when unset), apart from every container.
  static std::filesystem::path fileBesideDataFolder(const std::filesystem::path& dataFolder);
  static std::filesystem::path fileForDefaultContainer(const std::filesystem::path& container);

  // The running application's store. Asking before one is set is a programming error and
  // aborts.
  static std::shared_ptr<PermissionStore> current();
  static void setCurrent(std::shared_ptr<PermissionStore> store);

  // Opens the file, creating it and its folders when missing.
  explicit PermissionStore(std::filesystem::path file);
  PermissionStore(const PermissionStore&) = delete;
  PermissionStore& operator=(const PermissionStore&) = delete;

  // The folder of the store's file: where the program keeps what no page may read or
  // write (the photo library's identifier key too).
  const std::filesystem::path& folder() const { return folder_; }

  // The person's answer, if they gave one.
  std::optional<bool> answer(const std::string& name);
  // Keeps the answer; answers whether it is on disk (else it holds for this run only).
  bool remember(const std::string& name, bool granted);
  // Forgets the answer, so that the person is asked again.
  void forget(const std::string& name);

 private:
  const std::filesystem::path folder_;
  std::mutex mutex_;
  UserDefaultsDatabase database_;
  // Answers the file could not keep; they outrank the file for this run.
  std::map<std::string, std::optional<bool>> unkept_;
};

}  // namespace twk

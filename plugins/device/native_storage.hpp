#pragma once
// The page's persistent key-value store: typed values and strings in the
// application's user defaults or, after `initWithSuiteName`, in an application
// group's suite.
//
// Every action runs off the main thread, after the actions the page sent before it
// (so writes land in page order), writes are on disk before the answer, and every
// action answers once.
#include "host/plugin.hpp"
#include "platform/foundation/user_defaults.hpp"
#include "plugins/device/native_storage_action_queue.hpp"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

class NativeStorage : public TWKPlugin {
 public:
  NativeStorage();

  const TWKActionTable& actions() const override;

  void initWithSuiteName(const TWKInvokedUrlCommand& command);
  void remove(const TWKInvokedUrlCommand& command);
  void clear(const TWKInvokedUrlCommand& command);
  void putBoolean(const TWKInvokedUrlCommand& command);
  void getBoolean(const TWKInvokedUrlCommand& command);
  void putInt(const TWKInvokedUrlCommand& command);
  void getInt(const TWKInvokedUrlCommand& command);
  void putDouble(const TWKInvokedUrlCommand& command);
  void getDouble(const TWKInvokedUrlCommand& command);
  void putString(const TWKInvokedUrlCommand& command);
  void getString(const TWKInvokedUrlCommand& command);
  void setItem(const TWKInvokedUrlCommand& command);
  void getItem(const TWKInvokedUrlCommand& command);
  void keys(const TWKInvokedUrlCommand& command);

  // The store in use: the suite's once one is chosen, else the application's.
  std::shared_ptr<twk::UserDefaults> getUserDefault() const;
  std::optional<std::string> suiteName() const;
  void setSuiteName(std::optional<std::string> suiteName);
  std::shared_ptr<twk::UserDefaults> appGroupUserDefaults() const;
  void setAppGroupUserDefaults(std::shared_ptr<twk::UserDefaults> store);

 private:
  using Work = std::function<TWKPluginResult::Ptr(const TWKInvokedUrlCommand&)>;
  // Queues `work` behind the earlier actions and sends its result for the command.
  void perform(const TWKInvokedUrlCommand& command, Work work);
  // Queues the put of `value` under `key`, committed with the puts queued next to it;
  // answers `stored` once it is on disk, else `failed`.
  void performPut(const TWKInvokedUrlCommand& command, const std::string& key, Json value, TWKPluginResult::Ptr stored,
                  TWKPluginResult::Ptr failed);
  // Answers `result` for the command in the order of the actions.
  void answerInOrder(const TWKInvokedUrlCommand& command, TWKPluginResult::Ptr result);

  mutable std::mutex mutex_;
  std::optional<std::string> suiteName_;
  std::shared_ptr<twk::UserDefaults> appGroupUserDefaults_;
  // Its puts reach the store only while their answers hold this plug-in.
  std::shared_ptr<NativeStorageActionQueue> queue_;
};

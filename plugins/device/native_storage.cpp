#include "plugins/device/native_storage.hpp"

#include "platform/foundation/user_defaults_values.hpp"

namespace {

// The codes of the item actions.
constexpr std::int32_t kItemWriteFailed = 1;
// getItem found nothing under the key that can be read as text.
constexpr std::int32_t kItemNotFound = 2;
// The key is missing or not a string, or setItem got no value.
constexpr std::int32_t kItemNullReference = 3;

// Only a string counts as a key: the number 42 gives nullopt, as a missing argument does, and is
// not turned into text.
std::optional<std::string> referenceOf(const TWKInvokedUrlCommand& command) {
  auto reference = command.argumentAtIndex(0, std::nullopt, TWKArgumentClass::String);
  return reference ? std::optional<std::string>(reference->get<std::string>()) : std::nullopt;
}

TWKPluginResult::Ptr errorText(const char* message) {
  return TWKPluginResult::resultWithStatusMessageAsString(TWKCommandStatusError, message);
}

TWKPluginResult::Ptr errorCode(std::int32_t code) {
  return TWKPluginResult::resultWithStatusMessageAsInt(TWKCommandStatusError, code);
}

// The stored value as the answer's message; bytes travel in their byte-buffer form.
TWKPluginResult::Ptr okWithValue(const std::optional<Json>& value) {
  if (value && value->is_binary()) {
    return TWKPluginResult::resultWithStatusMessageAsArrayBuffer(TWKCommandStatusOK, value->get_binary());
  }
  // An empty optional is sent as the message null, with status OK.
  return std::make_shared<TWKPluginResult>(TWKCommandStatusOK, value);
}

}  // namespace

NativeStorage::NativeStorage()
    : TWKPlugin("NativeStorage"),
      queue_(std::make_shared<NativeStorageActionQueue>([this] { return getUserDefault(); })) {}

// The table is built on the first call and shared by all instances; its names are the ones the
// page sends.
const TWKActionTable& NativeStorage::actions() const {
  static const auto table = TWKActionTable::of<NativeStorage>({
      {"initWithSuiteName", &NativeStorage::initWithSuiteName},
      {"remove", &NativeStorage::remove},
      {"clear", &NativeStorage::clear},
      {"putBoolean", &NativeStorage::putBoolean},
      {"getBoolean", &NativeStorage::getBoolean},
      {"putInt", &NativeStorage::putInt},
      {"getInt", &NativeStorage::getInt},
      {"putDouble", &NativeStorage::putDouble},
      {"getDouble", &NativeStorage::getDouble},
      {"putString", &NativeStorage::putString},
      {"getString", &NativeStorage::getString},
      {"setItem", &NativeStorage::setItem},
      {"getItem", &NativeStorage::getItem},
      {"keys", &NativeStorage::keys},
  });
  return table;
}

void NativeStorage::perform(const TWKInvokedUrlCommand& command, Work work) {
  auto delegate = commandDelegate();
  if (!delegate) return;  // disposed: nobody to answer
  // The work functions hold a bare `this`, so the task keeps the plugin alive until it has run.
  // This needs a plugin that is owned by a shared_ptr.
  auto self = std::static_pointer_cast<NativeStorage>(shared_from_this());
  // The command is copied into the task, since the caller's may be gone by the time a worker gets
  // to it.
  queue_->add(
      [self, command, work = std::move(work)] {
        auto result = work(command);
        // The delegate is asked for again because the plugin may have been disposed while the task
        // waited. The work is done even then; only the answer is dropped.
        if (auto delegate = self->commandDelegate()) delegate->sendPluginResult(result, command.callbackId());
      },
      [delegate](NativeStorageActionQueue::Task task) { delegate->runInBackground(std::move(task)); });
}

void NativeStorage::performPut(const TWKInvokedUrlCommand& command, const std::string& key, Json value,
                               TWKPluginResult::Ptr stored, TWKPluginResult::Ptr failed) {
  auto delegate = commandDelegate();
  if (!delegate) return;  // disposed: nobody to answer
  auto self = std::static_pointer_cast<NativeStorage>(shared_from_this());
  queue_->add(NativeStorageActionQueue::Put{key, std::move(value),
                                            [self, callbackId = command.callbackId(), stored = std::move(stored),
                                             failed = std::move(failed)](const twk::UserDefaultsResult& result) {
                                              if (auto delegate = self->commandDelegate())
                                                delegate->sendPluginResult(result ? stored : failed, callbackId);
                                            }},
              [delegate](NativeStorageActionQueue::Task task) { delegate->runInBackground(std::move(task)); });
}

void NativeStorage::answerInOrder(const TWKInvokedUrlCommand& command, TWKPluginResult::Ptr result) {
  perform(command, [result = std::move(result)](const TWKInvokedUrlCommand&) { return result; });
}

void NativeStorage::initWithSuiteName(const TWKInvokedUrlCommand& command) {
  perform(command, [this](const TWKInvokedUrlCommand& command) {
    const auto name = referenceOf(command);
    auto store = name ? twk::UserDefaults::initWithSuiteName(*name) : nullptr;
    if (!store) return errorText("Reference or SuiteName was null");
    // Name and store change under one lock, so getUserDefault cannot meet a new name with an old
    // store. A refused suite returns before this point and leaves the earlier choice in place.
    std::lock_guard lock(mutex_);
    suiteName_ = name;
    appGroupUserDefaults_ = std::move(store);
    return TWKPluginResult::resultWithStatus(TWKCommandStatusNoResult);
  });
}

void NativeStorage::remove(const TWKInvokedUrlCommand& command) {
  perform(command, [this](const TWKInvokedUrlCommand& command) {
    const auto key = referenceOf(command);
    if (!key) return errorText("Reference was null");
    auto store = getUserDefault();
    // The store commits each change to disk before it answers; its answer is the flush's.
    if (!store->removeObjectForKey(*key)) return errorText("Remove has failed");
    return TWKPluginResult::resultWithStatus(TWKCommandStatusOK);
  });
}

void NativeStorage::clear(const TWKInvokedUrlCommand& command) {
  perform(command, [this](const TWKInvokedUrlCommand&) {
    // The store in use is cleared, also when it is a suite's.
    auto store = getUserDefault();
    // Only the store's own values go. Registered defaults are not part of them and still show up
    // in keys.
    if (!store->removePersistentDomainForName(store->domainName())) return errorText("Clear has failed");
    return TWKPluginResult::resultWithStatus(TWKCommandStatusOK);
  });
}

void NativeStorage::putBoolean(const TWKInvokedUrlCommand& command) {
  const auto key = referenceOf(command);
  if (!key) return answerInOrder(command, errorText("Reference was null"));
  const bool value = twk::boolValue(command.argumentAtIndex(1, false).value());
  performPut(command, *key, value, TWKPluginResult::resultWithStatusMessageAsBool(TWKCommandStatusOK, value),
             errorText("Write has failed"));
}

void NativeStorage::getBoolean(const TWKInvokedUrlCommand& command) {
  perform(command, [this](const TWKInvokedUrlCommand& command) {
    const auto key = referenceOf(command);
    if (!key) return errorText("Reference was null");
    // An absent key answers false with status OK, so the page cannot tell it from a stored false.
    return TWKPluginResult::resultWithStatusMessageAsBool(TWKCommandStatusOK, getUserDefault()->boolForKey(*key));
  });
}

void NativeStorage::putInt(const TWKInvokedUrlCommand& command) {
  const auto key = referenceOf(command);
  if (!key) return answerInOrder(command, errorText("Reference was null"));
  const std::int64_t value = twk::integerValue(command.argumentAtIndex(1, 0).value());
  performPut(command, *key, value, TWKPluginResult::resultWithStatusMessageAsNSInteger(TWKCommandStatusOK, value),
             errorText("Write has failed"));
}

void NativeStorage::getInt(const TWKInvokedUrlCommand& command) {
  perform(command, [this](const TWKInvokedUrlCommand& command) {
    const auto key = referenceOf(command);
    if (!key) return errorText("Reference was null");
    // An absent key answers 0. A stored double is cut to an integer, so 2.5 reads as 2.
    return TWKPluginResult::resultWithStatusMessageAsNSInteger(TWKCommandStatusOK,
                                                               getUserDefault()->integerForKey(*key));
  });
}

void NativeStorage::putDouble(const TWKInvokedUrlCommand& command) {
  const auto key = referenceOf(command);
  if (!key) return answerInOrder(command, errorText("Reference was null"));
  const double value = twk::doubleValue(command.argumentAtIndex(1, 0.0).value());
  performPut(command, *key, value, TWKPluginResult::resultWithStatusMessageAsDouble(TWKCommandStatusOK, value),
             errorText("Write has failed"));
}

void NativeStorage::getDouble(const TWKInvokedUrlCommand& command) {
  perform(command, [this](const TWKInvokedUrlCommand& command) {
    const auto key = referenceOf(command);
    if (!key) return errorText("Reference was null");
    // As with the other numbers, an absent key is no error and answers 0.0.
    return TWKPluginResult::resultWithStatusMessageAsDouble(TWKCommandStatusOK, getUserDefault()->doubleForKey(*key));
  });
}

void NativeStorage::putString(const TWKInvokedUrlCommand& command) {
  const auto key = referenceOf(command);
  if (!key) return answerInOrder(command, errorText("Reference was null"));
  // Stored as sent; a null value removes the key, as storing nothing does in user defaults.
  const auto value = command.argumentAtIndex(1);
  performPut(command, *key, value.value_or(nullptr), okWithValue(value), errorText("Write has failed"));
}

void NativeStorage::getString(const TWKInvokedUrlCommand& command) {
  perform(command, [this](const TWKInvokedUrlCommand& command) {
    const auto key = referenceOf(command);
    if (!key) return errorText("Reference was null");
    // A stored number is read as its text, 5 as "5". Bytes have no text form here and answer null,
    // just like an absent key.
    const auto text = getUserDefault()->stringForKey(*key);
    return okWithValue(text ? std::optional<Json>(*text) : std::nullopt);
  });
}

void NativeStorage::setItem(const TWKInvokedUrlCommand& command) {
  const auto key = referenceOf(command);
  const auto value = command.argumentAtIndex(1);
  if (!key || !value) return answerInOrder(command, errorCode(kItemNullReference));
  performPut(command, *key, *value, okWithValue(value), errorCode(kItemWriteFailed));
}

void NativeStorage::getItem(const TWKInvokedUrlCommand& command) {
  perform(command, [this](const TWKInvokedUrlCommand& command) {
    const auto key = referenceOf(command);
    if (!key) return errorCode(kItemNullReference);
    const auto text = getUserDefault()->stringForKey(*key);
    // Here an absent item is an error with its own code, where getString answers OK with null.
    // Stored bytes also end up here.
    if (!text) return errorCode(kItemNotFound);
    return TWKPluginResult::resultWithStatusMessageAsString(TWKCommandStatusOK, *text);
  });
}

void NativeStorage::keys(const TWKInvokedUrlCommand& command) {
  perform(command, [this](const TWKInvokedUrlCommand&) {
    // The dictionary also holds registered defaults, so a key can be listed that the page never
    // stored.
    const Json values = getUserDefault()->dictionaryRepresentation();
    Json keys = Json::array();
    for (const auto& [key, value] : values.items()) keys.push_back(key);
    return TWKPluginResult::resultWithStatusMessageAsArray(TWKCommandStatusOK, keys);
  });
}

std::shared_ptr<twk::UserDefaults> NativeStorage::getUserDefault() const {
  {
    std::lock_guard lock(mutex_);
    // Both parts are needed: clearing either one through its setter leads back to the
    // application's store. A new name set alone does not open another suite.
    if (suiteName_ && appGroupUserDefaults_) return appGroupUserDefaults_;
  }
  // The standard store is fetched anew each time and never kept, so a reset of it takes effect
  // with the next action.
  return twk::UserDefaults::standardUserDefaults();
}

std::optional<std::string> NativeStorage::suiteName() const {
  std::lock_guard lock(mutex_);
  return suiteName_;
}

// Changes the name only; initWithSuiteName is what opens a store to go with it.
void NativeStorage::setSuiteName(std::optional<std::string> suiteName) {
  std::lock_guard lock(mutex_);
  suiteName_ = std::move(suiteName);
}

std::shared_ptr<twk::UserDefaults> NativeStorage::appGroupUserDefaults() const {
  std::lock_guard lock(mutex_);
  return appGroupUserDefaults_;
}

void NativeStorage::setAppGroupUserDefaults(std::shared_ptr<twk::UserDefaults> store) {
  std::lock_guard lock(mutex_);
  appGroupUserDefaults_ = std::move(store);
}

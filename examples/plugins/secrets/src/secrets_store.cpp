#include "src/secrets_store.hpp"

#include "platform/foundation/bundle.hpp"

#include <libsecret/secret.h>

#include <filesystem>
#include <optional>

namespace {

const SecretSchema* schema() {
  static const SecretSchema schema = {"org.tanwick.Secret",
                                      SECRET_SCHEMA_NONE,
                                      {{"application", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {"key", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                      0,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr};
  return &schema;
}

std::optional<std::string> textArgument(const TWKInvokedUrlCommand& command, size_t index) {
  auto value = command.argumentAtIndex(index, std::nullopt, TWKArgumentClass::String);
  if (!value) return std::nullopt;
  return value->get<std::string>();
}

void answerError(TWKCommandDelegate& delegate, const TWKInvokedUrlCommand& command, const std::string& message) {
  delegate.sendPluginResult(TWKPluginResult::resultWithStatusMessageAsString(TWKCommandStatusError, message),
                            command.callbackId());
}

// The keyring's reason, freed.
std::string reasonOf(GError* error) {
  std::string reason = error->message ? error->message : "unknown error";
  g_error_free(error);
  return "the keyring failed: " + reason;
}

}  // namespace

const TWKActionTable& SecretsStore::actions() const {
  static const auto table = TWKActionTable::of<SecretsStore>(
      {{"store", &SecretsStore::store}, {"read", &SecretsStore::read}, {"remove", &SecretsStore::remove}});
  return table;
}

std::string SecretsStore::applicationIdentifier() {
  auto bundle = twk::Bundle::mainBundle();
  if (!bundle) return "";
  // The runtime's own rule for an application without an identifier: its folder's name.
  return bundle->bundleIdentifier().value_or(std::filesystem::path(bundle->bundlePath()).filename().string());
}

void SecretsStore::store(const TWKInvokedUrlCommand& command) {
  auto delegate = commandDelegate();
  const auto key = textArgument(command, 0);
  const auto secret = textArgument(command, 1);
  if (!key || !secret) return answerError(*delegate, command, "store needs a key and a secret");
  const std::string application = applicationIdentifier();
  delegate->runInBackground([delegate, command, key = *key, secret = *secret, application] {
    GError* error = nullptr;
    const std::string label = application + ": " + key;
    secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(), nullptr, &error,
                               "application", application.c_str(), "key", key.c_str(), nullptr);
    if (error) return answerError(*delegate, command, reasonOf(error));
    delegate->sendPluginResult(TWKPluginResult::resultWithStatus(TWKCommandStatusOK), command.callbackId());
  });
}

void SecretsStore::read(const TWKInvokedUrlCommand& command) {
  auto delegate = commandDelegate();
  const auto key = textArgument(command, 0);
  if (!key) return answerError(*delegate, command, "read needs a key");
  const std::string application = applicationIdentifier();
  delegate->runInBackground([delegate, command, key = *key, application] {
    GError* error = nullptr;
    gchar* secret = secret_password_lookup_sync(schema(), nullptr, &error, "application", application.c_str(), "key",
                                                key.c_str(), nullptr);
    if (error) return answerError(*delegate, command, reasonOf(error));
    auto result = TWKPluginResult::Ptr(
        new TWKPluginResult(TWKCommandStatusOK, secret ? Json(std::string(secret)) : Json(nullptr)));
    secret_password_free(secret);
    delegate->sendPluginResult(result, command.callbackId());
  });
}

void SecretsStore::remove(const TWKInvokedUrlCommand& command) {
  auto delegate = commandDelegate();
  const auto key = textArgument(command, 0);
  if (!key) return answerError(*delegate, command, "remove needs a key");
  const std::string application = applicationIdentifier();
  delegate->runInBackground([delegate, command, key = *key, application] {
    GError* error = nullptr;
    const gboolean removed = secret_password_clear_sync(schema(), nullptr, &error, "application", application.c_str(),
                                                        "key", key.c_str(), nullptr);
    if (error) return answerError(*delegate, command, reasonOf(error));
    delegate->sendPluginResult(TWKPluginResult::resultWithStatusMessageAsBool(TWKCommandStatusOK, removed),
                               command.callbackId());
  });
}

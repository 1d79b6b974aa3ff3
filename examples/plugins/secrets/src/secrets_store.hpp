#pragma once
// Secrets: a text per key for each application, on the desktop keyring. The keyring item
// carries the application's bundle identifier and the key as its attributes, so one
// application never reads another's.
//
// Actions (the keyring is asked on a background thread; answers come from there):
//   store [key, secret]  answers OK
//   read  [key]          answers the secret, or null when there is none
//   remove [key]         answers whether there was one
// A missing key or secret answers an error; so does a keyring that fails, with its reason.
#include "kit/tanwick_plugin.hpp"

#include <string>

class SecretsStore : public TWKPlugin {
 public:
  SecretsStore() : TWKPlugin("SecretsStore") {}

  const TWKActionTable& actions() const override;

  void store(const TWKInvokedUrlCommand& command);
  void read(const TWKInvokedUrlCommand& command);
  void remove(const TWKInvokedUrlCommand& command);

  // The attribute value that keeps this application's secrets apart.
  static std::string applicationIdentifier();
};

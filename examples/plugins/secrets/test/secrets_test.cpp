// What the secrets plug-in answers before it asks the keyring (the keyring itself is
// exercised end to end, on a secret service of its own).
#include "kit/tanwick_plugin_test_host.hpp"
#include "src/secrets_store.hpp"

#include <cstdio>

int main() {
  TanwickPluginTestHost host;
  host.addPlugin<SecretsStore>("Secrets");
  struct Case {
    const char* action;
    Json arguments;
    const char* message;
  };
  const Case cases[] = {
      {"store", Json::array({"token"}), "store needs a key and a secret"},
      {"store", Json::array({1, "x"}), "store needs a key and a secret"},
      {"read", Json::array(), "read needs a key"},
      {"remove", Json::array({nullptr}), "remove needs a key"},
  };
  int failures = 0;
  for (const auto& c : cases) {
    const size_t before = host.answers().size();
    host.send("cb", "Secrets", c.action, c.arguments);
    const auto answers = host.answers();
    if (answers.size() != before + 1 || answers.back().status != TWKCommandStatusError ||
        answers.back().message != Json(c.message)) {
      std::fprintf(stderr, "FAILED: %s %s\n", c.action, c.arguments.dump().c_str());
      ++failures;
    }
  }
  std::printf("%s\n", failures ? "some checks failed" : "all checks passed");
  return failures ? 1 : 0;
}

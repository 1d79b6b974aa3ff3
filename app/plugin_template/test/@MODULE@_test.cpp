// @NAME@ on the kit's test host: commands in, answers out, as the page would see them.
#include "src/@MODULE@.hpp"
#include "kit/tanwick_plugin_test_host.hpp"

#include <cstdio>

namespace {

int failures = 0;

void expect(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "FAILED: %s\n", what);
    ++failures;
  }
}

}  // namespace

int main() {
  TanwickPluginTestHost host;
  host.addPlugin<@NAME@>("@NAME@");

  expect(host.send("greet1", "@NAME@", "greet", Json::array({"Ada"})), "greet is an action");
  expect(host.answers().size() == 1 && host.answers()[0].message == Json("Hello, Ada"), "greet answers");
  host.send("greet2", "@NAME@", "greet", Json::array({7}));
  expect(host.answers().size() == 2 && host.answers()[1].status == TWKCommandStatusError, "greet refuses a number");

  host.send("listen1", "@NAME@", "listen");
  const size_t before = host.answers().size();
  host.send("ring1", "@NAME@", "ring", Json::array({"bell"}));
  const auto answers = host.answers();
  expect(answers.size() == before + 2, "ring raises one event and answers");
  if (answers.size() == before + 2) {
    expect(answers[before].callbackId == "listen1" && answers[before].keepCallback &&
               answers[before].message == Json({{"type", "ring"}, {"text", "bell"}}),
           "the event reaches the listener, which stays");
    expect(answers[before + 1].callbackId == "ring1" && answers[before + 1].status == TWKCommandStatusOK,
           "ring answers");
  }
  std::printf("%s\n", failures ? "some checks failed" : "all checks passed");
  return failures ? 1 : 0;
}

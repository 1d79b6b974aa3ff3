// The bridge without a window: a host with a recording engine in place of the web
// view, the console logger and a small echo plug-in. Commands go in as the page would
// send them; every statement that would reach the page is printed.
#include "host/command_queue.hpp"
#include "host/logger.hpp"
#include "host/plugin.hpp"
#include "host/plugin_class_table.hpp"
#include "host/testing/recording_engine.hpp"
#include "host/view_controller.hpp"
#include "platform/headless/headless_run_loop.hpp"
#include "platform/headless/headless_ui_backend.hpp"

#include <cstdio>
#include <exception>

namespace {

// "echo" answers with its arguments, "echoBytes" with the bytes of its first argument,
// "count" three times on one callback.
class DemoEcho : public TWKPlugin {
 public:
  DemoEcho() : TWKPlugin("DemoEcho") {}

  const TWKActionTable& actions() const override {
    static const auto table = TWKActionTable::of<DemoEcho>(
        {{"echo", &DemoEcho::echo}, {"echoBytes", &DemoEcho::echoBytes}, {"count", &DemoEcho::count}});
    return table;
  }

  void echo(const TWKInvokedUrlCommand& command) {
    commandDelegate()->sendPluginResult(
        TWKPluginResult::resultWithStatusMessageAsArray(TWKCommandStatusOK, command.arguments()), command.callbackId());
  }

  void echoBytes(const TWKInvokedUrlCommand& command) {
    auto bytes = command.argumentAtIndex(0, Json::binary({}), TWKArgumentClass::Data);
    commandDelegate()->sendPluginResult(
        TWKPluginResult::resultWithStatusMessageAsArrayBuffer(TWKCommandStatusOK, bytes->get_binary()),
        command.callbackId());
  }

  void count(const TWKInvokedUrlCommand& command) {
    for (int i = 1; i <= 3; ++i) {
      auto result = TWKPluginResult::resultWithStatusMessageAsInt(TWKCommandStatusOK, i);
      result->setKeepCallbackAsBool(i < 3);
      commandDelegate()->sendPluginResult(result, command.callbackId());
    }
  }
};

void section(const char* title) { std::printf("\n== %s\n", title); }

// How much of what reached the page has been printed.
struct Printed {
  size_t statements = 0;
  size_t calls = 0;
};

// Prints what reached the page since the last call: statements, then calls of the page's
// functions with their arguments (bytes shown as JSON shows binary values).
void printNewStatements(const TWKRecordingEngine& engine, Printed& printed) {
  for (; printed.statements < engine.evaluations().size(); ++printed.statements) {
    std::printf("page <- %s\n", engine.evaluations()[printed.statements].c_str());
  }
  for (; printed.calls < engine.calls().size(); ++printed.calls) {
    const auto& call = engine.calls()[printed.calls];
    std::printf("page <- (function(){%s}) with %s\n", call.functionBody.c_str(), call.arguments.dump().c_str());
  }
}

void runDemo() {
  // Log lines (standard error) and statements (standard output) in the order they happen.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  auto loop = twk::HeadlessRunLoop::install();
  // The host asks the user interface for the device's facts when it is made.
  auto ui = twk::HeadlessUIBackend::install();
  TWKPluginClassTable::shared().add<TWKLogger>("TWKLogger");
  TWKPluginClassTable::shared().add<DemoEcho>("DemoEcho");

  auto host = TWKViewController::create();
  auto engine = std::make_shared<TWKRecordingEngine>();
  host->setWebViewEngine(engine);
  // As config.xml would map them; the plug-ins are created on first use.
  host->setPluginsMap({{"console", "TWKLogger"}, {"echo", "DemoEcho"}});
  host->setStartupPluginNames({"console"});
  host->createStartupPlugins();

  auto queue = host->commandQueue();
  Printed printed;
  auto message = [&](const char* entry) {
    std::printf("page -> %s\n", entry);
    queue->execute(TWKInvokedUrlCommand::commandFromJson(Json::parse(entry)));
    loop->runUntilIdle();
    printNewStatements(*engine, printed);
  };

  section("single commands, as script messages");
  message(R"(["Console1","Console","logLevel",["LOG","hello from the page"]])");
  message(R"(["Echo1","Echo","echo",["hi",42,{"nested":true}]])");
  message(R"(["Echo2","Echo","echoBytes",[{"TWKType":"ArrayBuffer","data":"AAEC"}]])");
  // Bytes inside an array are no JSON: the callback still fires, with a JSON error.
  message(R"(["Echo2b","Echo","echo",[{"TWKType":"ArrayBuffer","data":"AAEC"}]])");
  message(R"(["Echo3","Echo","count",[]])");
  message(R"(["INVALID","Echo","echo",["no answer wanted"]])");
  message(R"(["Echo4","Echo","nope",[]])");

  section("a batch, with the page answering one callback with more commands");
  engine->answerNext(TWKRecordingEngine::Answer::value(R"([["Echo7","Echo","echo",["sent back with a callback"]]])"));
  const char* batch = R"([["Echo5","Echo","echo",["first"]],["Console2","Console","logLevel",["WARN","careful"]],)"
                      R"(["Echo6","Echo","echo",["last"]]])";
  std::printf("page -> %s\n", batch);
  queue->enqueueCommandBatch(batch);
  queue->executePending();
  loop->runUntilIdle();
  printNewStatements(*engine, printed);

  section("what the page's callbacks receive");
  for (const auto& callback : engine->callbacks()) {
    std::printf("%s status %d keep %d message %s\n", callback.callbackId.c_str(), callback.status,
                callback.keepCallback ? 1 : 0, callback.message.dump().c_str());
  }
}

}  // namespace

int main() {
  // A malformed demo command would throw out of the JSON parser; say so instead of aborting.
  try {
    runDemo();
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "The console demo stopped: %s\n", error.what());
    return 1;
  }
}

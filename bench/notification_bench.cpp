// Local notifications at volume: the centre's add and its queries, the next-fire date of
// a calendar trigger, and the page scheduling 10,000 notifications in one call, each beside
// a plain SQLite insert of the same stored text measured in the same run (WAL, every
// commit on disk). Prints time per notification, store size per notification and the
// ratios to the plain insert.
#include "host/testing/test_host.hpp"
#include "platform/foundation/sqlite_database.hpp"
#include "platform/headless/headless_notification_display.hpp"
#include "platform/headless/headless_run_loop.hpp"
#include "platform/headless/headless_ui_backend.hpp"
#include "platform/notifications/notification_calendar.hpp"
#include "platform/notifications/user_notification_center.hpp"
#include "plugins/notification/local_notification.hpp"

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

namespace {

// Both the size of the single schedule call and the divisor that turns the page's times and store
// size into figures per notification; the check for lost notifications compares the query's answer
// with it as well.
constexpr int kPageBatch = 10000;

// Created on the first call and the same path afterwards, because the static is initialised once.
// The process id keeps two runs apart, and clearing the path first drops anything left under a
// reused id.
std::filesystem::path benchDirectory() {
  static const auto directory = [] {
    auto path = std::filesystem::temp_directory_path() / ("tanwick-notification-bench-" + std::to_string(getpid()));
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    return path;
  }();
  return directory;
}

// Seconds per item of each measurement, for the ratios printed at the end.
std::map<std::string, double>& secondsPerItem() {
  // Shared by the benchmarks, which write it, and main, which reads it after they have run. Being
  // a std::map, it prints its rows in order of name, not in order of running.
  static std::map<std::string, double> figures;
  return figures;
}

// Call it after the timing loop, when state.iterations() holds the full count: 0.1 s over 2000
// iterations is stored as 50 us. A benchmark the library runs several times overwrites its entry,
// so the last run counts.
void note(benchmark::State& state, const std::string& name, double seconds) {
  secondsPerItem()[name] = seconds / static_cast<double>(state.iterations());
}

// Each id gets its own due time, at least an hour ahead: id 1 fires in 3601 s, id 10000 in 13600
// s. The waits of the page benchmark give up after 600 s each, well before the first is due.
Json optionsFor(int id) {
  return {{"id", id},
          {"title", "Reminder number " + std::to_string(id)},
          {"text", "Something to remember, in a sentence of some length."},
          {"trigger", {{"type", "calendar"}, {"in", 3600 + id}, {"unit", "second"}}}};
}

// The native counterpart of optionsFor with the same title, text and delay. The whole options
// object goes along as userInfo, so the encoded request is longer than its visible content.
twk::NotificationRequest requestFor(int id) {
  twk::NotificationRequest request;
  request.identifier = std::to_string(id);
  request.content.title = "Reminder number " + request.identifier;
  request.content.body = "Something to remember, in a sentence of some length.";
  request.content.categoryIdentifier = "GENERAL";
  request.content.userInfo = optionsFor(id);
  request.trigger = twk::TimeIntervalTrigger{3600.0 + id, false};
  return request;
}

// The baseline of the closing table. Opening, creating the table, preparing the statement and
// encoding the text happen before the clock starts; the loop holds only bind, step and reset. No
// transaction is opened around it, so every insert commits by itself.
void BM_PlainSqliteInsert(benchmark::State& state) {
  const auto file = benchDirectory() / "plain.db";
  // The ids start at 1 in every call and identifier is UNIQUE, so rows from an earlier call would
  // make the inserts collide.
  std::filesystem::remove(file);
  twk::SqliteDatabase database(file.string());
  (void)database.queryText("PRAGMA journal_mode = WAL");
  (void)database.execute("CREATE TABLE rows (seq INTEGER PRIMARY KEY, identifier TEXT UNIQUE, request TEXT)");
  auto insert = database.prepare("INSERT INTO rows (identifier, request) VALUES (?1, ?2)");
  const std::string text = twk::encodeRequest(requestFor(1)).dump();
  int id = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    insert.bindText(1, std::to_string(++id));
    insert.bindText(2, text);
    insert.step();
    // SQLite refuses new bindings on a statement that has been stepped and not reset, so the next
    // pass depends on this.
    insert.reset();
  }
  note(state, "plain insert", std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}
// The same fixed count as the centre's benchmark, so both stores grow to 2000 rows and the ratio
// compares equal volumes.
BENCHMARK(BM_PlainSqliteInsert)->Iterations(2000);

void BM_CentreAdd(benchmark::State& state) {
  auto loop = twk::HeadlessRunLoop::install();
  const auto file = benchDirectory() / "centre.db";
  std::filesystem::remove(file);
  auto center = std::make_shared<twk::UserNotificationCenter>(std::make_unique<twk::NotificationStore>(file),
                                                              std::make_shared<twk::HeadlessNotificationDisplay>());
  int id = 0;
  const auto start = std::chrono::steady_clock::now();
  // Building the request is inside the timed loop here, unlike in the plain insert, so its cost is
  // part of the centre's figure.
  for (auto _ : state) {
    if (!center->addNotificationRequest(requestFor(++id))) state.SkipWithError("not added");
  }
  note(state, "centre add", std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  // Recent commits may still sit in the -wal file and not yet in the main one, so both are added
  // when it exists. After the loop id equals the number of requests added.
  state.counters["bytes per notification"] =
      static_cast<double>(std::filesystem::file_size(file) + (std::filesystem::exists(file.string() + "-wal")
                                                                  ? std::filesystem::file_size(file.string() + "-wal")
                                                                  : 0)) /
      id;
}
BENCHMARK(BM_CentreAdd)->Iterations(2000);

void BM_NextFireDate(benchmark::State& state) {
  const twk::DateComponents daily{.hour = 9, .minute = 0, .second = 0};
  auto after = std::chrono::system_clock::now();
  const auto start = std::chrono::steady_clock::now();
  // The start date stays fixed, so each pass solves the same problem. DoNotOptimize keeps the
  // compiler from dropping a call whose result nobody reads.
  for (auto _ : state) benchmark::DoNotOptimize(twk::nextDateMatching(daily, after));
  note(state, "next-fire date", std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}
BENCHMARK(BM_NextFireDate);

// The page's view: one schedule call with 10,000 notifications, then all of them queried back.
void BM_PageSchedulesAndQueries(benchmark::State& state) {
  // The library's own time covers the setup in this loop too. The figures for the closing table
  // therefore come from the three clock readings below, taken after the 10,000 options are built.
  for (auto _ : state) {
    auto loop = twk::HeadlessRunLoop::install();
    const auto file = benchDirectory() / "page.db";
    std::filesystem::remove(file);
    twk::UserNotificationCenter::setCurrentNotificationCenter(std::make_shared<twk::UserNotificationCenter>(
        std::make_unique<twk::NotificationStore>(file), std::make_shared<twk::HeadlessNotificationDisplay>()));
    TWKTestHost host;
    host.addPlugin<RMDLocalNotification>("LocalNotification");
    Json all = Json::array();
    for (int id = 1; id <= kPageBatch; ++id) all.push_back(optionsFor(id));
    const auto start = std::chrono::steady_clock::now();
    host.send(Json::array({"LocalNotification1", "LocalNotification", "schedule", all}));
    loop->runUntil([&] { return !host.callbacks().empty(); }, 600);
    const auto scheduled = std::chrono::steady_clock::now();
    host.send(Json::array({"LocalNotification2", "LocalNotification", "notifications", Json::array()}));
    // Callbacks accumulate in the host, so the second answer is awaited as a count of two, not as
    // a fresh one.
    loop->runUntil([&] { return host.callbacks().size() >= 2; }, 600);
    const auto queried = std::chrono::steady_clock::now();
    // The count is tested first because a wait that timed out leaves no second callback to index.
    if (host.callbacks().size() < 2 || host.callbacks()[1].message.size() != kPageBatch) state.SkipWithError("lost");
    secondsPerItem()["page schedule"] = std::chrono::duration<double>(scheduled - start).count() / kPageBatch;
    secondsPerItem()["page query"] = std::chrono::duration<double>(queried - scheduled).count() / kPageBatch;
    state.counters["bytes per notification"] = static_cast<double>(std::filesystem::file_size(file)) / kPageBatch;
    twk::UserNotificationCenter::setCurrentNotificationCenter(nullptr);
  }
}
BENCHMARK(BM_PageSchedulesAndQueries)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

// Runs the benchmarks from its own main because the headless backends must be installed before
// them and the ratio table printed after them.
int main(int argc, char** argv) {
  twk::HeadlessRunLoop::install();
  twk::HeadlessUIBackend::install();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const auto& figures = secondsPerItem();
  // A filter on the command line can leave the plain insert out; without it, or with a zero time,
  // there is nothing to divide by and no table is printed. A 100 us item against a 50 us insert
  // shows as x2.00.
  if (auto plain = figures.find("plain insert"); plain != figures.end() && plain->second > 0) {
    std::printf("\nper notification, against a plain SQLite insert (%.1f us):\n", plain->second * 1e6);
    for (const auto& [name, seconds] : figures) {
      std::printf("  %-16s %10.1f us  x%.2f\n", name.c_str(), seconds * 1e6, seconds / plain->second);
    }
  }
  std::filesystem::remove_all(benchDirectory());
  return 0;
}

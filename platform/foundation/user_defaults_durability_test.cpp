#include "platform/foundation/descriptor_limit_testing.hpp"
#include "platform/foundation/file_manager_full_disk_testing.hpp"
#include "platform/foundation/log.hpp"
#include "platform/foundation/sqlite_database.hpp"
#include "platform/foundation/user_defaults.hpp"
#include "platform/foundation/user_defaults_test_fixture.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

namespace twk {
namespace {

std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The stream is a temporary, so the file is flushed and closed when the statement ends, before a
// store opens it.
void writeFile(const std::filesystem::path& file, const std::string& content) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << content;
}

bool anyLineContains(const LogCapture& capture, const std::string& part) {
  for (const auto& line : capture.lines()) {
    if (line.find(part) != std::string::npos) return true;
  }
  return false;
}

// A database whose table pages, past the header page, are overwritten with noise.
std::string databaseWithDamagedPages(const std::filesystem::path& file) {
  std::filesystem::create_directories(file.parent_path());
  {
    SqliteDatabase database(file.string());
    database.execute(
        "CREATE TABLE preferences (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) "
        "WITHOUT ROWID");
    // 2000 rows of 500 characters make about 1,000,000 bytes, well over the size checked below and
    // spread over many pages.
    database.execute(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
        "INSERT INTO preferences SELECT 'key' || i, 3, printf('%0500d', i) FROM n");
  }
  std::string content = readFile(file);
  EXPECT_GT(content.size(), 500000u);
  // With 4096-byte pages the first two stay whole, so the file still looks like a database and the
  // damage is left for the page check to find. Every seventh byte from 8192 on is overwritten.
  for (size_t i = 4096 * 2; i < content.size(); i += 7) content[i] = static_cast<char>(i * 31);
  writeFile(file, content);
  return content;
}

TEST_F(UserDefaultsTest, AnUnreadableDatabaseIsMovedAsideNeverEmptied) {
  struct Case {
    const char* name;
    // Creates the damaged file and returns its exact bytes, for comparison with the file moved
    // aside.
    std::function<std::string(const std::filesystem::path&)> damage;
  };
  const Case cases[] = {
      {"not a database",
       [](const std::filesystem::path& file) {
         std::string text(8192, '#');
         writeFile(file, text);
         return text;
       }},
      {"damaged pages", databaseWithDamagedPages},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the second case would be handed the store of the first, whose file is already
    // open, and its damaged file would not be examined.
    UserDefaults::resetStandardUserDefaults();
    std::filesystem::remove_all(root_);
    const std::string original = c.damage(standardFile());
    LogCapture capture;
    auto defaults = UserDefaults::standardUserDefaults();

    std::filesystem::path aside = standardFile();
    aside += ".corrupt";
    EXPECT_TRUE(anyLineContains(capture, "is not a readable database"));
    EXPECT_TRUE(anyLineContains(capture, "moved it aside to " + aside.string()));
    // Compared whole but not printed: the files are large.
    EXPECT_TRUE(readFile(aside) == original) << "the file moved aside differs from the damaged one";
    // A fresh, durable store takes its place.
    EXPECT_EQ(defaults->dictionaryRepresentation(), Json::object());
    ASSERT_TRUE(defaults->setObject("fresh", "k"));
    EXPECT_TRUE(defaults->synchronize());
    EXPECT_EQ(reopenStandard()->stringForKey("k"), "fresh");
  }
}

TEST_F(UserDefaultsTest, ASecondDamagedFileIsMovedBesideTheFirst) {
  std::filesystem::path first = standardFile();
  first += ".corrupt";
  // Stands for a file moved aside on an earlier occasion; a plain rename to this name would
  // overwrite it.
  writeFile(first, "earlier");
  writeFile(standardFile(), std::string(4096, '#'));
  LogCapture capture;
  // The handle is not kept: opening the store is enough to move the file.
  UserDefaults::standardUserDefaults();
  std::filesystem::path second = standardFile();
  second += ".corrupt.2";
  EXPECT_EQ(readFile(first), "earlier");
  EXPECT_EQ(readFile(second), std::string(4096, '#'));
}

TEST_F(UserDefaultsTest, WithoutAUsableFolderWritesFailAndNothingIsMadeUp) {
  // The data root is a plain file: no folder can be made under it.
  std::filesystem::path blocked = root_ / "blocked";
  writeFile(blocked, "file");
  UserDefaults::setDataRoot(blocked);
  LogCapture capture;
  auto defaults = UserDefaults::standardUserDefaults();
  EXPECT_TRUE(anyLineContains(capture, "UserDefaults: cannot open"));
  // Each use tries to open the file again, so this fails on a fresh attempt and not on a
  // remembered error.
  EXPECT_FALSE(defaults->setObject("v", "k"));
  EXPECT_EQ(defaults->stringForKey("k"), std::nullopt);
  EXPECT_FALSE(defaults->synchronize());
}

TEST_F(UserDefaultsTest, AHealthyFileThatCannotBeOpenedNowIsKeptAndReadLater) {
  ASSERT_TRUE(UserDefaults::standardUserDefaults()->setObject("kept", "k"));
  UserDefaults::resetStandardUserDefaults();
  const std::string original = readFile(standardFile());

  std::shared_ptr<UserDefaults> defaults;
  {
    LogCapture capture;
    // Out of file descriptors: the store cannot open its file, but the file is fine.
    twk::testing::NoFreeDescriptors none;
    defaults = UserDefaults::standardUserDefaults();
    const bool written = defaults->setObject("lost", "other").ok();
    const auto read = defaults->stringForKey("k");
    none.release();
    EXPECT_FALSE(written);
    EXPECT_EQ(read, std::nullopt);
    EXPECT_TRUE(anyLineContains(capture, "UserDefaults: cannot open"));
    EXPECT_FALSE(anyLineContains(capture, "moved it aside"));
  }
  std::filesystem::path aside = standardFile();
  aside += ".corrupt";
  EXPECT_FALSE(std::filesystem::exists(aside));
  EXPECT_TRUE(readFile(standardFile()) == original) << "the healthy file was replaced";
  // With descriptors back, the same store opens its file and finds the value.
  EXPECT_EQ(defaults->stringForKey("k"), "kept");
  EXPECT_TRUE(defaults->setObject("now", "other"));
}

TEST_F(UserDefaultsTest, AFailedWriteLeavesThePreviousValueReadable) {
  auto defaults = UserDefaults::standardUserDefaults();
  ASSERT_TRUE(defaults->setObject("before", "k"));
  ASSERT_TRUE(defaults->setObject("stays", "other"));
  const Json stored = {{"k", "before"}, {"other", "stays"}};
  const auto expectStored = [&] {
    EXPECT_EQ(defaults->stringForKey("k"), "before");
    EXPECT_EQ(defaults->stringForKey("other"), "stays");
    EXPECT_EQ(defaults->dictionaryRepresentation(), stored);
  };
  {
    // A full disk: the write-ahead log, where every commit goes first, cannot grow.
    std::filesystem::path log = standardFile();
    log += "-wal";
    // The limit is the log's present size, so the first write that makes it longer fails.
    testing::FullDiskAfter full(std::filesystem::file_size(log));
    LogCapture capture;
    // The three calls cover setting a value, removing one key and clearing the domain. The long
    // text needs several pages, so it cannot fit in what the log already holds.
    EXPECT_FALSE(defaults->setObject(std::string(10000, 'x'), "k"));
    EXPECT_FALSE(defaults->removeObjectForKey("other"));
    EXPECT_FALSE(defaults->removePersistentDomainForName(kApplication));
    EXPECT_TRUE(anyLineContains(capture, "UserDefaults: writing " + standardFile().string() + " failed"));
    expectStored();
  }
  {
    // Another connection (another process, in life) holds the write lock.
    SqliteDatabase other(standardFile().string());
    ASSERT_EQ(other.execute("BEGIN IMMEDIATE"), 0);
    LogCapture capture;
    // This returns only after the store's busy timeout of one second has run out.
    EXPECT_FALSE(defaults->setObject("after", "k"));
    other.execute("ROLLBACK");
    expectStored();
  }
  // The handle is released first so that the value is read from the file by a new store.
  defaults.reset();
  EXPECT_EQ(reopenStandard()->stringForKey("k"), "before");
  EXPECT_TRUE(UserDefaults::standardUserDefaults()->setObject("after", "k"));
  EXPECT_EQ(reopenStandard()->stringForKey("k"), "after");
}

// What the writer child stores under its i-th key.
Json valueNumber(int i) {
  // The cases rotate through text, integer, double and JSON text: 5 stores 5, 6 stores 6.25, and 7
  // stores an object with the list [7, "x"].
  switch (i % 4) {
    case 0: return "va'lue \"" + std::to_string(i) + "\" ünï ✓";
    case 1: return i;
    case 2: return i + 0.25;
    default: return Json::object({{"i", i}, {"list", Json::array({i, "x"})}});
  }
}

std::string keyNumber(int i) { return "key '" + std::to_string(i) + "'"; }

// Stores values one after another and reports each key on `out` once it is acknowledged.
[[noreturn]] void writeUntilKilled(int out) {
  auto suite = UserDefaults::initWithSuiteName("group.example.kill");
  for (int i = 0; i < 1000000; ++i) {
    // The parent reports the exit code: 2 is a refused write, 3 a failed report. _exit skips the
    // exit handlers and buffered output the child copied from the test process.
    if (!suite->setObject(valueNumber(i), keyNumber(i))) _exit(2);
    const std::string line = std::to_string(i) + "\n";
    // Sent only after setObject succeeded, so each line stands for a finished commit. write has no
    // buffer in the process that the kill could lose.
    if (write(out, line.data(), line.size()) != static_cast<ssize_t>(line.size())) _exit(3);
  }
  _exit(0);
}

TEST_F(UserDefaultsTest, NothingAcknowledgedIsLostWhenTheWriterIsKilled) {
  // No connection may cross the fork: the child opens its own.
  UserDefaults::resetStandardUserDefaults();
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipeEnds[0]);
    writeUntilKilled(pipeEnds[1]);
  }
  // While the parent held a write end, read would never report the end of the pipe and the loop
  // after the kill would hang.
  close(pipeEnds[1]);

  std::string received;
  auto acknowledged = [&] { return std::count(received.begin(), received.end(), '\n'); };
  char buffer[4096];
  // Waits for enough finished writes, then kills at whatever point the child has reached, perhaps
  // inside a commit. A child that ends early closes the pipe and stops the loop.
  while (acknowledged() < 300) {
    const ssize_t n = read(pipeEnds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    received.append(buffer, static_cast<size_t>(n));
  }
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  // Acknowledgements written before the kill are still in the pipe.
  for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) received.append(buffer, static_cast<size_t>(n));
  close(pipeEnds[0]);
  // A child that exited by itself was not interrupted, so the run would prove nothing.
  ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself with " << WEXITSTATUS(status);
  ASSERT_GE(acknowledged(), 300);

  auto suite = UserDefaults::initWithSuiteName("group.example.kill");
  std::istringstream lines(received);
  int count = 0;
  for (std::string line; std::getline(lines, line); ++count) {
    const int i = std::stoi(line);
    // The numbers must run 0, 1, 2 and so on, which shows that no report was skipped or torn.
    ASSERT_EQ(i, count);
    // Only reported keys are checked. A value committed just before the kill may be in the file
    // without a report, and that is allowed.
    ASSERT_EQ(suite->objectForKey(keyNumber(i)), valueNumber(i)) << "acknowledged key " << i << " was lost";
  }
}

}  // namespace
}  // namespace twk

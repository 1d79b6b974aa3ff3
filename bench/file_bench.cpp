// Reading and writing 1, 10 and 50 MiB through the file plug-in's actions (the answer
// built as the bridge receives it) against plain reads and writes of the same files
// in the same run. Each figure comes from its own child process, so that the peak
// resident memory it adds is its own.
#include "platform/headless/headless_run_loop.hpp"
#include "plugins/file/file_plugin.hpp"
#include "plugins/file/file_test_support.hpp"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Must be at least 1, or the starting values of Figure would be reported as results.
constexpr int kRuns = 3;

// One operation's figures. For the plug-in, "answer" is the time until its answer is
// in hand and the memory held then; "total" adds the JSON text the bridge makes of it.
struct Figure {
  // The times start far above any real one, so that std::min takes the first run's.
  double answerSeconds = 1e9;  // best of kRuns
  double totalSeconds = 1e9;
  double answerPeakMiB = 0;  // resident memory the first run added
  double totalPeakMiB = 0;
  bool ok = true;
};

// What an operation reports about itself. A time of 0 means that it has no separate answer, and
// measure then uses the whole run's figures. The peak here is the process's absolute figure;
// measure subtracts the starting level.
struct Timing {
  double answerSeconds = 0;
  double answerPeakMiB = 0;
};

using Operation = std::function<bool(Timing&)>;

// Linux gives ru_maxrss in KiB, so 20480 becomes 20. It is a high-water mark that does not fall
// when memory is freed: a difference of two readings shows only growth beyond the earlier peak.
double maxResidentMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

// Runs `prepare` once, then the operation it makes kRuns times, in a child process.
Figure measure(const std::function<Operation()>& prepare) {
  int channel[2];
  if (pipe(channel) != 0) return {};
  // If fork fails, the code below still runs: the parent closes the only write end, reads end of
  // file and marks the figure as failed.
  const pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    Figure figure;
    // Made in the child, because fork copies only the calling thread: threads started by the
    // preparation would be missing if it ran before. What it allocates is part of `before` and is
    // not charged to the operation.
    auto operation = prepare();
    const double before = maxResidentMiB();
    for (int run = 0; run < kRuns; ++run) {
      Timing timing;
      const auto start = std::chrono::steady_clock::now();
      // The operation stands first in the condition, so it still runs after an earlier failure,
      // and one failure keeps `ok` false.
      figure.ok = operation(timing) && figure.ok;
      const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      figure.totalSeconds = std::min(figure.totalSeconds, total);
      figure.answerSeconds = std::min(figure.answerSeconds, timing.answerSeconds > 0 ? timing.answerSeconds : total);
      // Only the first run can tell the memory needed, since the peak stays up and later runs
      // mostly reuse what is already counted.
      if (run == 0) {
        figure.totalPeakMiB = maxResidentMiB() - before;
        figure.answerPeakMiB = timing.answerSeconds > 0 ? timing.answerPeakMiB - before : figure.totalPeakMiB;
      }
    }
    // The figure crosses the pipe as raw bytes. That works because it holds only numbers and a
    // bool; a string or vector member would arrive as a pointer into the child. It is small enough
    // for the pipe's buffer, so the child need not wait for the reader.
    if (write(channel[1], &figure, sizeof figure) != sizeof figure) _exit(1);
    // Ends the child without flushing the stdio buffers copied from the parent, which would print
    // earlier rows twice, and without running destructors such as that of main's temporary
    // directory.
    _exit(0);
  }
  // Has to come before the read: while the parent holds a write end, a child that died without
  // writing would leave the read waiting forever.
  close(channel[1]);
  Figure figure;
  if (read(channel[0], &figure, sizeof figure) != sizeof figure) figure.ok = false;
  close(channel[0]);
  waitpid(child, nullptr, 0);
  return figure;
}

// Letters, so that the same bytes serve as text.
std::vector<std::uint8_t> fileContent(size_t size) {
  std::vector<std::uint8_t> content(size);
  // 7919 leaves 15 when divided by 26, so the letters run a, p, e, t and so on, and all 26 occur
  // before the sequence repeats. Each is one byte in UTF-8, so text and bytes have the same size.
  for (size_t i = 0; i < size; ++i) content[i] = static_cast<std::uint8_t>('a' + (i * 7919 % 26));
  return content;
}

// The buffer is allocated in each run, so it counts in the time and the peak. A read may return
// less than asked, hence the loop; a failed open or a file that is too short ends it early and
// gives false.
bool plainRead(const std::string& path, size_t size) {
  std::vector<std::uint8_t> buffer(size);
  const int fd = open(path.c_str(), O_RDONLY);
  size_t filled = 0;
  while (filled < size) {
    const ssize_t got = read(fd, buffer.data() + filled, size - filled);
    if (got <= 0) break;
    filled += static_cast<size_t>(got);
  }
  close(fd);
  return filled == size;
}

// There is no fsync, so the time ends when the system has taken the bytes, not when they are on
// the disk.
bool plainWrite(const std::string& path, const std::vector<std::uint8_t>& content) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  size_t written = 0;
  while (written < content.size()) {
    const ssize_t put = ::write(fd, content.data() + written, content.size() - written);
    if (put <= 0) break;
    written += static_cast<size_t>(put);
  }
  close(fd);
  return written == content.size();
}

// A file plug-in over `container`, answering into a recording delegate; each call runs
// one action to its answer and builds the answer's JSON text as the bridge would.
class PluginPath {
 public:
  explicit PluginPath(const std::string& container) {
    loop_ = twk::HeadlessRunLoop::install();
    delegate_ = std::make_shared<twk::testing::RecordingCommandDelegate>();
    plugin_ = std::make_shared<TWKFile>(TWKFileDirectories::inContainer(container, container));
    plugin_->setCommandDelegate(delegate_);
    plugin_->pluginInitialize();
  }

  bool run(const TWKInvokedUrlCommand& command, Timing& timing) {
    const auto start = std::chrono::steady_clock::now();
    (*plugin_->actions().find(*command.methodName()))(*plugin_, command);
    // The action may answer later through the loop, so the loop is turned until the delegate has
    // an answer. When the limit passes first, the false result marks the row as failed.
    if (!loop_->runUntil([&] { return delegate_->count() > 0; }, 60)) return false;
    timing.answerSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Both answer figures are taken before the JSON text is built, so that its time and memory
    // fall only into the totals.
    timing.answerPeakMiB = maxResidentMiB();
    const auto result = delegate_->answers().back().result;
    const auto text = result->argumentsAsJSON();
    // The next run waits for a count above 0; an answer left here would end that wait at once.
    delegate_->clear();
    return result->status() == TWKCommandStatusOK && text && !text->empty();
  }

 private:
  std::shared_ptr<twk::HeadlessRunLoop> loop_;
  std::shared_ptr<twk::testing::RecordingCommandDelegate> delegate_;
  std::shared_ptr<TWKFile> plugin_;
};

void printRow(const char* operation, size_t mebibytes, const Figure& plain, const Figure& plugin) {
  // Sizes are in MiB but speeds in MB/s: 10 MiB are 10.48576 MB, and 0.01 s for them prints as
  // 1049. A plain time of 0.010 s against 0.020 s for the plug-in gives the ratio 0.500.
  const double megabytes = mebibytes * 1048576.0 / 1e6;
  if (!plain.ok || !plugin.ok) {
    std::printf("%-21s %3zu MiB  failed\n", operation, mebibytes);
    return;
  }
  std::printf("%-21s %3zu MiB  %8.0f  %8.0f %6.3f  %8.0f %6.3f  %6.1f  %6.1f  %6.1f\n", operation, mebibytes,
              megabytes / plain.totalSeconds, megabytes / plugin.answerSeconds,
              plain.totalSeconds / plugin.answerSeconds, megabytes / plugin.totalSeconds,
              plain.totalSeconds / plugin.totalSeconds, plain.totalPeakMiB, plugin.answerPeakMiB, plugin.totalPeakMiB);
}

}  // namespace

int main() {
  twk::testing::TemporaryDirectory temp;
  const std::string container = temp.path();
  const std::string documents = container + "/Documents";
  std::filesystem::create_directories(documents);

  std::printf("file_bench: the file plug-in's actions against plain file I/O, best of %d runs, one process each\n",
              kRuns);
  std::printf("%-21s %7s  %8s  %15s  %15s  %22s\n", "", "", "plain", "plug-in answer", "answer + JSON",
              "peak RSS added, MiB");
  std::printf("%-21s %7s  %8s  %8s %6s  %8s %6s  %6s  %6s  %6s\n", "operation", "size", "MB/s", "MB/s", "ratio", "MB/s",
              "ratio", "plain", "answer", "+JSON");

  for (size_t mebibytes : {1, 10, 50}) {
    const size_t size = mebibytes << 20;
    const std::string name = "data" + std::to_string(mebibytes) + ".txt";
    const std::string path = documents + "/" + name;
    const std::string url = "twkfile://localhost/persistent/" + name;
    {
      // The block frees the content before the children are forked, so they do not inherit it as
      // resident memory.
      const auto content = fileContent(size);
      twk::testing::writeFile(path, std::string(content.begin(), content.end()));
    }

    const Figure plainReading = measure([&] { return Operation([&](Timing&) { return plainRead(path, size); }); });
    const Figure bufferReading = measure([&] {
      auto plugin = std::make_shared<PluginPath>(container);
      auto command = std::make_shared<TWKInvokedUrlCommand>(Json{url, 0, -1}, "Bench", "File", "readAsArrayBuffer");
      // The operation outlives the function that prepares it, so it holds the plug-in and the
      // command by shared pointer instead of by reference.
      return Operation([plugin, command](Timing& timing) { return plugin->run(*command, timing); });
    });
    const Figure textReading = measure([&] {
      auto plugin = std::make_shared<PluginPath>(container);
      auto command = std::make_shared<TWKInvokedUrlCommand>(Json{url, "UTF-8", 0, -1}, "Bench", "File", "readAsText");
      return Operation([plugin, command](Timing& timing) { return plugin->run(*command, timing); });
    });
    printRow("read as array buffer", mebibytes, plainReading, bufferReading);
    printRow("read as text", mebibytes, plainReading, textReading);

    // The plain and the plug-in writes go to the same file, which the URL below names through the
    // persistent root. The plain one runs first, so the plug-in writes over an existing file.
    const std::string written = documents + "/written" + std::to_string(mebibytes);
    const Figure plainWriting = measure([&] {
      auto content = std::make_shared<std::vector<std::uint8_t>>(fileContent(size));
      return Operation([content, written](Timing&) { return plainWrite(written, *content); });
    });
    const Figure bytesWriting = measure([&] {
      auto plugin = std::make_shared<PluginPath>(container);
      Json arguments = Json::array({"twkfile://localhost/persistent/written" + std::to_string(mebibytes), nullptr, 0});
      // The bytes take the place of the null as a JSON binary value. They are made during the
      // preparation, so generating them is not timed.
      arguments[1] = Json::binary(fileContent(size));
      auto command = std::make_shared<TWKInvokedUrlCommand>(std::move(arguments), "Bench", "File", "write");
      return Operation([plugin, command](Timing& timing) { return plugin->run(*command, timing); });
    });
    printRow("write bytes", mebibytes, plainWriting, bytesWriting);
  }
  std::printf(
      "ratio: plain time / plug-in time (1.000 = as fast as plain I/O). \"answer\": the action until its answer is\n"
      "in hand (read answers carry Base64 or text); \"+JSON\": with the JSON text of the answer built as the bridge\n"
      "sends it. Peak RSS added: resident memory the first run added beyond what the process held before.\n");
  return 0;
}

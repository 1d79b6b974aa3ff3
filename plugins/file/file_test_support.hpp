/*
 * The delegate stands between the plug-in and a test: results sent from any thread are posted to
 * the main run loop, which appends them to a locked list that the test reads as a copy. Background
 * work goes to the shared pool, or into a held list until the test releases it. The temporary
 * directory lasts as long as its object, and the file helpers read and write whole files in binary
 * mode.
 */
#pragma once
// What the file service's tests and benchmark share: a temporary directory and a
// command delegate that records the answers.
#include "host/command_delegate.hpp"
#include "host/invoked_url_command.hpp"
#include "host/plugin.hpp"
#include "platform/foundation/background_queue.hpp"
#include "platform/foundation/run_loop.hpp"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace twk::testing {

class TemporaryDirectory {
 public:
  TemporaryDirectory() {
    // A writable array, not a pointer to a literal, because `mkdtemp` replaces the X characters in
    // place with the name it created.
    char pattern[] = "/tmp/twk-file-XXXXXX";
    path_ = ::mkdtemp(pattern) ? pattern : "";
  }
  ~TemporaryDirectory() {
    std::error_code ignored;
    // The overload with an error code reports a failed removal without throwing, which matters in
    // a destructor.
    std::filesystem::remove_all(path_, ignored);
  }
  // A copy would remove the directory while the other object still used it.
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }

 private:
  std::string path_;
};

inline void writeFile(const std::string& path, const std::string& content) {
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
  // file, so it can be read straight away. Existing content is replaced.
  std::ofstream(path, std::ios::binary) << content;
}

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Answers arrive on the main run loop, as the real delegate delivers them, so a test
// turns the loop until they are there.
class RecordingCommandDelegate : public TWKCommandDelegate {
 public:
  struct Answer {
    TWKPluginResult::Ptr result;
    std::optional<std::string> callbackId;
  };

  std::optional<std::string> pathForResource(const std::string&) override { return std::nullopt; }
  std::shared_ptr<TWKPlugin> getCommandInstance(const std::string&) override { return nullptr; }
  void sendPluginResult(const TWKPluginResult::Ptr& result, const std::optional<std::string>& callbackId) override {
    // The posted task holds its own share of the list, not `this`, so it can still run after the
    // delegate is gone.
    auto answers = answers_;
    mainRunLoop().post([answers, result, callbackId] {
      std::lock_guard lock(answers->mutex);
      answers->list.push_back({result, callbackId});
    });
  }
  void evalJs(const std::string&) override {}
  void evalJs(const std::string&, bool) override {}
  void runInBackground(std::function<void()> work) override {
    // The flag and the held list have no lock, so holding, releasing and starting work belong on
    // one thread.
    if (holdingBackgroundWork_) return heldWork_.push_back(std::move(work));
    BackgroundQueue::shared().async(std::move(work));
  }
  const Json& settings() const override { return settings_; }
  UrlTransformer urlTransformer() const override { return urlTransformer_; }
  void setUrlTransformer(UrlTransformer transformer) override { urlTransformer_ = std::move(transformer); }

  Json& mutableSettings() { return settings_; }
  // Keeps background work until `releaseBackgroundWork`, for tests that change things
  // while work is pending.
  void holdBackgroundWork() { holdingBackgroundWork_ = true; }
  void releaseBackgroundWork() {
    // Cleared first so that new work goes straight to the pool; the held work is then queued in
    // the order it came.
    holdingBackgroundWork_ = false;
    for (auto& work : heldWork_) BackgroundQueue::shared().async(std::move(work));
    heldWork_.clear();
  }
  // Returns a copy made under the lock, so a test can walk through it while further answers
  // arrive.
  std::vector<Answer> answers() const {
    std::lock_guard lock(answers_->mutex);
    return answers_->list;
  }
  size_t count() const { return answers().size(); }
  // Forgets only what is recorded; an answer already posted to the loop is still added when the
  // loop turns.
  void clear() {
    std::lock_guard lock(answers_->mutex);
    answers_->list.clear();
  }

 private:
  struct Answers {
    mutable std::mutex mutex;
    std::vector<Answer> list;
  };
  std::shared_ptr<Answers> answers_ = std::make_shared<Answers>();
  Json settings_ = Json::object();
  UrlTransformer urlTransformer_;
  bool holdingBackgroundWork_ = false;
  std::vector<std::function<void()>> heldWork_;
};

}  // namespace twk::testing

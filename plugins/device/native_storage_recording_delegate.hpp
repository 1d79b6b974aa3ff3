#pragma once
// A command delegate for storage tests and benchmarks: records every answer and runs
// background work on the process's shared worker pool, as the host does.
#include "host/command_delegate.hpp"
#include "platform/foundation/background_queue.hpp"

#include <mutex>
#include <utility>
#include <vector>

class NativeStorageRecordingDelegate : public TWKCommandDelegate {
 public:
  struct Answer {
    std::optional<std::string> callbackId;
    TWKPluginResult::Ptr result;
  };

  void sendPluginResult(const TWKPluginResult::Ptr& result, const std::optional<std::string>& callbackId) override {
    std::lock_guard lock(mutex_);
    answers_.push_back({callbackId, result});
  }
  void runInBackground(std::function<void()> work) override { twk::BackgroundQueue::shared().async(std::move(work)); }

  // Waits until every piece of background work handed over so far has finished.
  void waitUntilIdle() { twk::BackgroundQueue::shared().waitUntilIdle(); }
  std::vector<Answer> answers() const {
    std::lock_guard lock(mutex_);
    return answers_;
  }
  // The answers so far, forgotten here (long benchmark runs).
  std::vector<Answer> takeAnswers() {
    std::lock_guard lock(mutex_);
    return std::exchange(answers_, {});
  }

  // The storage plug-in uses none of these.
  std::optional<std::string> pathForResource(const std::string&) override { return std::nullopt; }
  std::shared_ptr<TWKPlugin> getCommandInstance(const std::string&) override { return nullptr; }
  void evalJs(const std::string&) override {}
  void evalJs(const std::string&, bool) override {}
  const Json& settings() const override { return settings_; }
  UrlTransformer urlTransformer() const override { return urlTransformer_; }
  void setUrlTransformer(UrlTransformer transformer) override { urlTransformer_ = std::move(transformer); }

 private:
  mutable std::mutex mutex_;
  std::vector<Answer> answers_;
  Json settings_ = Json::object();
  UrlTransformer urlTransformer_;
};

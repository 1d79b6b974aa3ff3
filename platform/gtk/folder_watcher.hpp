#pragma once
// Watches a folder and everything under it for changes (a file written, created, moved
// or removed; folders made later are watched too), and reports them once they have
// stopped for a short quiet time, so that an editor's save (often a temporary file, a
// rename and a change of attributes) is one report. Hidden files and editors' backup
// files (".name", "name~") are not changes of the folder's content.
#include "platform/foundation/result.hpp"
#include "platform/foundation/run_loop.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace twk {

// Collects changed paths and hands them over `quietSeconds` after the last one, on the
// main run loop.
class ChangeDebouncer {
 public:
  using Report = std::function<void(const std::set<std::string>& changed)>;
  ChangeDebouncer(double quietSeconds, Report report);
  ~ChangeDebouncer();
  ChangeDebouncer(const ChangeDebouncer&) = delete;
  ChangeDebouncer& operator=(const ChangeDebouncer&) = delete;

  void changed(const std::string& path);

 private:
  double quietSeconds_;
  Report report_;
  std::set<std::string> changed_;
  std::optional<RunLoop::TimerId> timer_;
};

// Whether a change of the file named `name` is a change of the folder's content.
bool isWatchedFileName(const std::string& name);

class FolderWatcher {
 public:
  // The reason instead when `folder` cannot be watched. `report` gets the changed paths,
  // relative to `folder`.
  static Result<std::unique_ptr<FolderWatcher>, std::string> watch(const std::string& folder, double quietSeconds,
                                                                   ChangeDebouncer::Report report);
  ~FolderWatcher();
  FolderWatcher(const FolderWatcher&) = delete;
  FolderWatcher& operator=(const FolderWatcher&) = delete;

 private:
  struct State;
  explicit FolderWatcher(std::shared_ptr<State> state);
  std::shared_ptr<State> state_;
};

}  // namespace twk

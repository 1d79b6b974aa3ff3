#pragma once
// The application's data container, shaped like a device sandbox:
//   <home>/Documents  <home>/Library  <home>/Library/Caches  <home>/tmp
// By default under $XDG_DATA_HOME/tanwick/<bundle id>/ (~/.local/share when unset).
#include <memory>
#include <optional>
#include <string>

namespace twk {

class Container {
 public:
  // Opens the container at `home`, creating it and its folders when missing. Null
  // (with a log line) when the folders cannot be created.
  static std::shared_ptr<Container> openAt(const std::string& home);

  // $XDG_DATA_HOME/tanwick/<bundleIdentifier>, or ~/.local/share/tanwick/<bundleIdentifier>.
  // A "/" in the identifier becomes "_", so the container stays one folder below "tanwick".
  static std::string defaultHomeForBundleIdentifier(const std::string& bundleIdentifier);

  // The process's container, set by the program at start (tests set temporary ones).
  // Null until set.
  static std::shared_ptr<Container> current();
  static void setCurrent(std::shared_ptr<Container> container);

  const std::string& homeDirectory() const { return home_; }
  std::string documentsDirectory() const;
  std::string libraryDirectory() const;
  std::string cachesDirectory() const;
  // Ends in "/", like the platform's temporary-directory answer.
  std::string temporaryDirectory() const;

 private:
  explicit Container(std::string home) : home_(std::move(home)) {}
  std::string home_;
};

}  // namespace twk

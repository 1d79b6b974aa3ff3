#pragma once
// A shared module opened at run time, and the symbols it exports. Modules stay loaded
// for as long as the object lives; code that keeps objects made by a module keeps the
// module too (the plug-in loader never closes the modules it takes).
#include "platform/foundation/result.hpp"

#include <memory>
#include <string>

namespace twk {

class SharedModule {
 public:
  // The module at the absolute `path`, its symbols bound at once (a module that needs
  // what the process lacks fails here rather than on a later call), or the system's reason.
  static Result<std::unique_ptr<SharedModule>, std::string> open(const std::string& path);
  ~SharedModule();
  SharedModule(const SharedModule&) = delete;
  SharedModule& operator=(const SharedModule&) = delete;

  // The address of the exported `name`, or null.
  void* symbol(const std::string& name) const;
  // Keeps the module loaded for the rest of the process.
  void keepLoaded();

 private:
  explicit SharedModule(void* handle) : handle_(handle) {}
  void* handle_;
  bool kept_ = false;
};

}  // namespace twk

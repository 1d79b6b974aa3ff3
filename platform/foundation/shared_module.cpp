#include "platform/foundation/shared_module.hpp"

#include <dlfcn.h>
#include <elf.h>

#include <cstring>
#include <fstream>

namespace twk {

namespace {

bool readElfHeader(const std::string& path, Elf64_Ehdr& header) {
  std::ifstream file(path, std::ios::binary);
  static_assert(sizeof(Elf64_Ehdr) >= sizeof(Elf32_Ehdr));
  std::memset(&header, 0, sizeof header);
  file.read(reinterpret_cast<char*>(&header), sizeof header);
  return file.gcount() >= static_cast<std::streamsize>(sizeof(Elf32_Ehdr)) &&
         std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0;
}

// The system loader's own words for a module of another machine are misleading ("No
// such file or directory"), so the header is compared with the running program's first.
std::string elfMismatch(const std::string& path) {
  Elf64_Ehdr module;
  if (!readElfHeader(path, module)) return "not a shared module";
  Elf64_Ehdr program;
  if (!readElfHeader("/proc/self/exe", program)) return {};
  // e_type and e_machine sit at the same offsets in both classes' headers.
  if (module.e_ident[EI_CLASS] != program.e_ident[EI_CLASS] || module.e_ident[EI_DATA] != program.e_ident[EI_DATA] ||
      module.e_machine != program.e_machine)
    return "built for another architecture";
  if (module.e_type != ET_DYN) return "not a shared module";
  return {};
}

}  // namespace

std::unique_ptr<SharedModule> SharedModule::open(const std::string& path, std::string& error) {
  // A path without a slash would be searched for along the library path.
  if (path.empty() || path.front() != '/') {
    error = "not an absolute path";
    return nullptr;
  }
  error = elfMismatch(path);
  if (!error.empty()) return nullptr;
  // Local: one module's symbols never stand in for another's.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* reason = dlerror();
    error = reason ? reason : "unknown error";
    return nullptr;
  }
  return std::unique_ptr<SharedModule>(new SharedModule(handle));
}

SharedModule::~SharedModule() {
  if (!kept_) dlclose(handle_);
}

void* SharedModule::symbol(const std::string& name) const {
  dlerror();
  return dlsym(handle_, name.c_str());
}

void SharedModule::keepLoaded() { kept_ = true; }

}  // namespace twk

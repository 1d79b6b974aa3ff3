#include "platform/foundation/shared_module.hpp"

#include <dlfcn.h>
#include <elf.h>

#include <cstring>
#include <fstream>
#include <optional>

namespace twk {

namespace {

// The header of an ELF file of either class, read into the larger; absent for any other file.
std::optional<Elf64_Ehdr> elfHeaderOf(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  static_assert(sizeof(Elf64_Ehdr) >= sizeof(Elf32_Ehdr));
  Elf64_Ehdr header;
  std::memset(&header, 0, sizeof header);
  file.read(reinterpret_cast<char*>(&header), sizeof header);
  if (file.gcount() < static_cast<std::streamsize>(sizeof(Elf32_Ehdr)) ||
      std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0)
    return std::nullopt;
  return header;
}

// Whether every segment the loader maps and the section table lie inside the file.
Result<void, std::string> completeness(const std::string& path) {
#if __SIZEOF_POINTER__ == 8
  using Header = Elf64_Ehdr;
  using ProgramHeader = Elf64_Phdr;
#else
  using Header = Elf32_Ehdr;
  using ProgramHeader = Elf32_Phdr;
#endif
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  const auto size = static_cast<unsigned long long>(file.tellg());
  Header header;
  file.seekg(0);
  if (!file.read(reinterpret_cast<char*>(&header), sizeof header)) return std::string("truncated");
  const auto end = [](unsigned long long offset, unsigned long long length) { return offset + length; };
  if (header.e_phentsize != sizeof(ProgramHeader) ||
      end(header.e_phoff, 1ull * header.e_phnum * header.e_phentsize) > size ||
      end(header.e_shoff, 1ull * header.e_shnum * header.e_shentsize) > size)
    return std::string("truncated");
  for (unsigned i = 0; i < header.e_phnum; ++i) {
    ProgramHeader segment;
    file.seekg(header.e_phoff + 1ull * i * sizeof segment);
    if (!file.read(reinterpret_cast<char*>(&segment), sizeof segment)) return std::string("truncated");
    if (segment.p_type == PT_LOAD && end(segment.p_offset, segment.p_filesz) > size) return std::string("truncated");
  }
  return {};
}

// The module's header against the running program's: the system loader's own words for a
// module of another machine are misleading ("No such file or directory"), and it maps a
// truncated module as it is, whose missing pages then kill the process when touched.
Result<void, std::string> moduleFits(const std::string& path) {
  const auto module = elfHeaderOf(path);
  if (!module) return std::string("not a shared module");
  const auto program = elfHeaderOf("/proc/self/exe");
  if (!program) return {};
  // e_type and e_machine sit at the same offsets in both classes' headers.
  if (module->e_ident[EI_CLASS] != program->e_ident[EI_CLASS] ||
      module->e_ident[EI_DATA] != program->e_ident[EI_DATA] || module->e_machine != program->e_machine)
    return std::string("built for another architecture");
  if (module->e_type != ET_DYN) return std::string("not a shared module");
  return completeness(path);
}
}  // namespace

Result<std::unique_ptr<SharedModule>, std::string> SharedModule::open(const std::string& path) {
  // A path without a slash would be searched for along the library path.
  if (path.empty() || path.front() != '/') return std::string("not an absolute path");
  TWK_TRY(moduleFits(path));
  // Local: one module's symbols never stand in for another's.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* reason = dlerror();
    return std::string(reason ? reason : "unknown error");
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

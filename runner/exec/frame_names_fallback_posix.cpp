// Frames named with what the system offers without a debug-information
// library (the build found no libdw): the dynamic linker's symbols for
// exported functions, otherwise the module and offset.

#include <dlfcn.h>  // dladdr

#include <memory>

#include "runner/exec/frame_names.hpp"

namespace runner {
namespace {

FrameName name_of(void* address) {
  FrameName name;
  Dl_info info{};
  if (dladdr(address, &info) == 0) return name;
  if (info.dli_fname != nullptr) {
    const std::string path = info.dli_fname;
    name.module = path.substr(path.rfind('/') + 1);
    name.offset = reinterpret_cast<std::uintptr_t>(address) -
                  reinterpret_cast<std::uintptr_t>(info.dli_fbase);
  }
  if (info.dli_sname != nullptr) name.function = demangled_symbol(info.dli_sname);
  return name;
}

}  // namespace

std::vector<FrameName> name_frames(std::span<void* const> frames) {
  std::vector<FrameName> names;
  names.reserve(frames.size());
  for (std::size_t i = 0; i < frames.size(); ++i) {
    auto* address = static_cast<char*>(frames[i]);
    names.push_back(name_of(i == 0 || address == nullptr ? address : address - 1));
  }
  return names;
}

bool frame_names_have_lines() {
  return false;
}

}  // namespace runner

// Frames named from the process's own debug information through elfutils'
// libdw: the modules of the running process as /proc lists them, each
// address's symbol, and the line table for its file and line.

#include <elfutils/libdwfl.h>
#include <unistd.h>  // getpid

#include <memory>
#include <mutex>

#include "runner/exec/frame_names.hpp"

namespace runner {
namespace {

std::string module_base_name(const char* path) {
  const std::string text = path;
  const std::size_t slash = text.rfind('/');
  return slash == std::string::npos ? text : text.substr(slash + 1);
}

void set_place(FrameName& name, const char* file, int line) {
  if (file == nullptr || line <= 0) return;
  name.file = file;
  name.line = static_cast<unsigned>(line);
}

// The place from the line table of the compilation unit that holds
// `address`, found unit by unit: for modules without an address index
// (.debug_aranges, which clang leaves out), where libdw's own look-up finds
// nothing.
void place_by_unit(Dwfl_Module* module, Dwarf_Addr address, FrameName& name) {
  Dwarf_Addr bias = 0;
  for (Dwarf_Die* unit = dwfl_module_nextcu(module, nullptr, &bias); unit != nullptr;
       unit = dwfl_module_nextcu(module, unit, &bias)) {
    if (dwarf_haspc(unit, address - bias) <= 0) continue;
    if (Dwarf_Line* line = dwarf_getsrc_die(unit, address - bias)) {
      int line_number = 0;
      dwarf_lineno(line, &line_number);
      set_place(name, dwarf_linesrc(line, nullptr, nullptr), line_number);
    }
    return;
  }
}

// The process as libdw sees it at this moment; modules loaded later are not
// in it, so every naming takes a fresh one.
class ProcessImage {
 public:
  ProcessImage() {
    callbacks_.find_elf = dwfl_linux_proc_find_elf;
    // Separate debug files by build ID only: the standard look-up also asks
    // a debuginfod server when DEBUGINFOD_URLS is set (Debian's login shells
    // set it), which would load a shared library into a static program and
    // wait on the network while a hung case is being reported.
    callbacks_.find_debuginfo = dwfl_build_id_find_debuginfo;
    callbacks_.debuginfo_path = &debuginfo_path_;
    dwfl_ = dwfl_begin(&callbacks_);
    if (dwfl_ == nullptr) return;
    if (dwfl_linux_proc_report(dwfl_, getpid()) != 0 ||
        dwfl_report_end(dwfl_, nullptr, nullptr) != 0) {
      dwfl_end(dwfl_);
      dwfl_ = nullptr;
    }
  }
  ~ProcessImage() {
    if (dwfl_ != nullptr) dwfl_end(dwfl_);
  }
  ProcessImage(const ProcessImage&) = delete;
  ProcessImage& operator=(const ProcessImage&) = delete;

  FrameName name(Dwarf_Addr address) const {
    FrameName name;
    if (dwfl_ == nullptr) return name;
    Dwfl_Module* module = dwfl_addrmodule(dwfl_, address);
    if (module == nullptr) return name;
    Dwarf_Addr start = 0;
    const char* module_name =
        dwfl_module_info(module, nullptr, &start, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (module_name != nullptr) name.module = module_base_name(module_name);
    name.offset = static_cast<std::uintptr_t>(address - start);
    if (const char* symbol = dwfl_module_addrname(module, address)) {
      name.function = demangled_symbol(symbol);
    }
    if (Dwfl_Line* line = dwfl_module_getsrc(module, address)) {
      int line_number = 0;
      const char* file = dwfl_lineinfo(line, nullptr, &line_number, nullptr, nullptr, nullptr);
      set_place(name, file, line_number);
    } else {
      place_by_unit(module, address, name);
    }
    return name;
  }

 private:
  char* debuginfo_path_ = nullptr;
  Dwfl_Callbacks callbacks_{};
  Dwfl* dwfl_ = nullptr;
};

}  // namespace

std::vector<FrameName> name_frames(std::span<void* const> frames) {
  // libdw's sessions are not meant to be shared between threads.
  static std::mutex mutex;
  const std::lock_guard lock(mutex);
  const ProcessImage image;
  std::vector<FrameName> names;
  names.reserve(frames.size());
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const auto address = reinterpret_cast<Dwarf_Addr>(frames[i]);
    names.push_back(image.name(i == 0 || address == 0 ? address : address - 1));
  }
  return names;
}

bool frame_names_have_lines() {
  return true;
}

}  // namespace runner

#pragma once
/// Naming the return addresses of a stack: the function and, where debug
/// information exists, the file and line. Where the build found a library
/// that reads debug information (libdw on Linux, DbgHelp on Windows) a frame
/// gets all three; the fallback names a function only where the system
/// offers it (an exported symbol) and otherwise its module and offset.
/// Never call it from a signal handler: it reads files and allocates.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace runner {

struct FrameName {
  std::string function;  // demangled; empty when unknown
  std::string file;      // empty when unknown
  unsigned line = 0;
  std::string module;         // the executable or library holding the address; empty when unknown
  std::uintptr_t offset = 0;  // of the address in `module`
};

/// One name per frame, in order. Every frame but the first is a return
/// address and is looked up one byte before it, inside the call.
std::vector<FrameName> name_frames(std::span<void* const> frames);

/// Whether this build names frames with their file and line.
bool frame_names_have_lines();

/// A C++ symbol as source spells it (`_Z3fooi` is `foo(int)`); any other
/// name as it is.
std::string demangled_symbol(const char* symbol);

}  // namespace runner

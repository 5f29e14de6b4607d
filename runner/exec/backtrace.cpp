/*
 * Turns code addresses into the text of a stack backtrace. backtrace_text captures the frames and
 * passes them to stack_text, which names them in one call and writes a numbered entry for each.
 */
#include "runner/exec/backtrace.hpp"

#include <cxxabi.h>  // abi::__cxa_demangle

#include <array>
#include <cstdio>   // std::snprintf
#include <cstdlib>  // std::free
#include <memory>
#include <vector>

#include "runner/exec/frame_names.hpp"

namespace runner {
namespace {

constexpr std::size_t kMaxTracedFrames = 128;

std::string frame_hex(std::uintptr_t value) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
  return text;
}

// Uses the best name there is: the function, else module and offset as in "app+0x1f", else the
// bare address in brackets.
std::string frame_text(const FrameName& name, void* address) {
  std::string text;
  if (!name.function.empty()) {
    text = name.function;
  } else if (!name.module.empty()) {
    text = name.module + "+" + frame_hex(name.offset);
  } else {
    text = "[" + frame_hex(reinterpret_cast<std::uintptr_t>(address)) + "]";
  }
  text += "\n";
  if (!name.file.empty()) {
    text += "             at " + name.file + ":" + std::to_string(name.line) + "\n";
  }
  return text;
}

}  // namespace

// __cxa_demangle allocates its result with malloc, hence std::free. A symbol it cannot demangle
// comes back unchanged.
std::string demangled_symbol(const char* symbol) {
  int status = 0;
  const std::unique_ptr<char, decltype(&std::free)> readable(
      abi::__cxa_demangle(symbol, nullptr, nullptr, &status), &std::free);
  return status == 0 && readable ? readable.get() : symbol;
}

std::string stack_text(std::span<void* const> frames) {
  const std::vector<FrameName> names = name_frames(frames);
  std::string text = "stack backtrace:\n";
  for (std::size_t i = 0; i < frames.size(); ++i) {
    // Relies on name_frames returning one name per frame, in the same order.
    text += "  " + std::to_string(i) + ": " + frame_text(names[i], frames[i]);
  }
  return text;
}

std::string backtrace_text() {
  std::array<void*, kMaxTracedFrames> frames{};
  const std::size_t count = capture_frames(frames);
  return stack_text(std::span<void* const>(frames.data(), count));
}

}  // namespace runner

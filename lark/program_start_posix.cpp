#include "lark/program_start.hpp"

namespace lark {

std::vector<std::string> command_line_arguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

// POSIX streams carry bytes as they are.
void write_standard_streams_as_bytes() {}

}  // namespace lark

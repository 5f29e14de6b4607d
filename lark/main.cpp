// The stand-in lark: just enough of `lark live` for the golden suite.
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "lark/cli.hpp"
#include "lark/data_home.hpp"
#include "lark/program_start.hpp"

int main(int argc, char** argv) {
  lark::write_standard_streams_as_bytes();
  const std::vector<std::string> arguments = lark::command_line_arguments(argc, argv);
  std::error_code error;
  std::filesystem::path project_dir = std::filesystem::current_path(error);
  if (error) project_dir = ".";  // a removed working directory: paths stay relative
  const lark::CommandContext context{
      std::cout, std::cerr, lark::find_data_home(lark::process_environment()), project_dir};
  const int exit_code = lark::run_command_line(arguments, context);
  std::cout.flush();
  // Output that could not be written is a failure, whatever the command said.
  if (!std::cout) return lark::kExitFailure;
  return exit_code;
}

/*
 * Starts a program with a bare posix_spawn and drops its pid, so nothing here reaps it.
 */
#include <spawn.h>  // posix_spawn

#include "child_process/testing/start_detached.hpp"

extern char** environ;

namespace child_process::testing {

bool start_detached(const std::vector<std::string>& argv) {
  // A copy, since posix_spawn takes pointers to non-const char.
  std::vector<std::string> words = argv;
  std::vector<char*> pointers;
  for (std::string& word : words) pointers.push_back(word.data());
  pointers.push_back(nullptr);
  pid_t pid = 0;
  // The first word must be a path: posix_spawn does not search PATH.
  return ::posix_spawn(&pid, pointers[0], nullptr, nullptr, pointers.data(), environ) == 0;
}

int die_while_starting(const std::vector<std::string>&, const std::string&) {
  return 99;
}

}  // namespace child_process::testing

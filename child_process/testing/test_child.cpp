// The program the child-process tests start: one small behaviour per mode,
// the same on every platform.
//
//   args WORD...          writes each word, each followed by a null byte
//   env NAME...           writes each variable's value, or "(unset)", each followed
//                         by a null byte (a line feed would be translated on Windows)
//   cwd                   writes the working directory
//   exit CODE             exits with CODE
//   flood BYTES           writes BYTES bytes to standard error
//   stdin                 reads standard input to its end, writes how many bytes came
//   sleep MS              sleeps, then exits 0
//   late-touch MS PATH    sleeps, then creates the file PATH
//   leave MS PATH         starts `late-touch MS PATH` holding this process's
//                         output, writes "left", exits 3
//   leave-and-sleep MS PATH   the same, but then sleeps a minute
//   die-while-starting PATH   starts `sleep 60000` and ends itself while that
//                         child is still suspended (Windows only), its
//                         process id written to PATH
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "child_process/testing/start_detached.hpp"

namespace {

void sleep_ms(const std::string& ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(std::stol(ms)));
}

int leave(const std::string& self, const std::string& ms, const std::string& path) {
  if (!child_process::testing::start_detached({self, "late-touch", ms, path})) return 100;
  std::cout << "left" << std::flush;
  return 3;
}

int run(const std::vector<std::string>& words) {
  const std::string& mode = words.at(1);
  if (mode == "args") {
    for (std::size_t i = 2; i < words.size(); ++i) std::cout << words[i] << '\0';
  } else if (mode == "env") {
    for (std::size_t i = 2; i < words.size(); ++i) {
      const char* value = std::getenv(words[i].c_str());
      std::cout << (value ? value : "(unset)") << '\0';
    }
  } else if (mode == "cwd") {
    const std::u8string path = std::filesystem::current_path().u8string();
    std::cout << std::string(path.begin(), path.end());
  } else if (mode == "exit") {
    return std::stoi(words.at(2));
  } else if (mode == "flood") {
    const std::string bytes(std::stoul(words.at(2)), 'x');
    std::cerr << bytes << std::flush;
  } else if (mode == "stdin") {
    std::size_t count = 0;
    while (std::cin.get() != std::char_traits<char>::eof()) ++count;
    std::cout << count;
  } else if (mode == "sleep") {
    sleep_ms(words.at(2));
  } else if (mode == "late-touch") {
    sleep_ms(words.at(2));
    std::ofstream(words.at(3)) << "still here";
  } else if (mode == "leave") {
    return leave(words.at(0), words.at(2), words.at(3));
  } else if (mode == "die-while-starting") {
    return child_process::testing::die_while_starting({words.at(0), "sleep", "60000"}, words.at(2));
  } else if (mode == "leave-and-sleep") {
    const int left = leave(words.at(0), words.at(2), words.at(3));
    std::this_thread::sleep_for(std::chrono::minutes(1));
    return left;
  } else {
    return 99;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return run(std::vector<std::string>(argv, argv + argc));
}

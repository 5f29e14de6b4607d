// A project that adds the runner from source, as examples/subproject does,
// configured in a scratch directory: CMake's file API says what its
// `cmake --install` would install of the runner.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "json/json_reader.hpp"
#include "test_support/read_file.hpp"
#include "test_support/scoped_temp_dir.hpp"
#include "test_support/subprocess.hpp"

namespace {

namespace fs = std::filesystem;
using test_support::shell_word;

using test_support::read_file;

// The reply file `name` of the file API in `build`, parsed.
json::Value reply(const fs::path& build, const std::string& name) {
  auto parsed = json::parse(read_file(build / ".cmake/api/v1/reply" / name));
  if (const auto* error = std::get_if<json::ParseError>(&parsed)) {
    ADD_FAILURE() << name << ": " << error->description;
    return {};
  }
  return std::get<json::Value>(std::move(parsed));
}

// Member `key` of `object`, held as `T` (a json::Array or a std::string); a
// reply of another shape fails the test.
template <class T>
const T& member(const json::Value& object, std::string_view key) {
  const json::Value* found = object.find(key);
  const T* held = found != nullptr ? std::get_if<T>(&found->data) : nullptr;
  if (held == nullptr) throw std::runtime_error("no fitting member " + std::string(key));
  return *held;
}

// The name of the newest reply index in `build`.
std::string newest_index(const fs::path& build) {
  std::string newest;
  for (const auto& entry : fs::directory_iterator(build / ".cmake/api/v1/reply")) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("index-")) newest = std::max(newest, name);
  }
  return newest;
}

// "type destination" of each install rule outside the subproject's own
// directory, that is of the runner and text/, configured with `options`.
std::set<std::string> runner_install_rules(const std::string& options) {
  const test_support::ScopedTempDir scratch("subproject");
  const fs::path build = scratch.file("build");
  fs::create_directories(build / ".cmake/api/v1/query");
  std::ofstream(build / ".cmake/api/v1/query/codemodel-v2");
  const test_support::ChildResult configured =
      test_support::run_shell("cmake -S " + shell_word(SUBPROJECT_DIR) + " -B " +
                              shell_word(build.string()) + " -G Ninja " + options + " 2>&1");
  EXPECT_TRUE(configured.exited_with(0)) << configured.output;

  std::set<std::string> rules;
  const json::Value index = reply(build, newest_index(build));
  for (const json::Value& object : member<json::Array>(index, "objects")) {
    if (member<std::string>(object, "kind") != "codemodel") continue;
    const json::Value model = reply(build, member<std::string>(object, "jsonFile"));
    const json::Value& configuration = member<json::Array>(model, "configurations").at(0);
    for (const json::Value& directory : member<json::Array>(configuration, "directories")) {
      if (member<std::string>(directory, "source") == ".") continue;
      const json::Value installed = reply(build, member<std::string>(directory, "jsonFile"));
      if (installed.find("installers") == nullptr) continue;
      for (const json::Value& installer : member<json::Array>(installed, "installers")) {
        rules.insert(member<std::string>(installer, "type") + " " +
                     member<std::string>(installer, "destination"));
      }
    }
  }
  return rules;
}

TEST(Subproject, InstallsNothingOfTheRunnerUnlessItAsks) {
  if (!test_support::has_posix_shell()) {
    GTEST_SKIP() << "POSIX only: configures a CMake project through /bin/sh";
  }
  const std::string unused = " --no-warn-unused-cli";
  for (const char* way : {"FetchContent", "add_subdirectory"}) {
    EXPECT_EQ(runner_install_rules("-D RUNNER_ADDED_BY=" + std::string(way) + unused),
              std::set<std::string>{})
        << way;
  }
  const std::set<std::string> asked =
      runner_install_rules("-D RUNNER_ADDED_BY=FetchContent -D RUNNER_INSTALL=ON" + unused);
  for (const char* rule : {"file include/runner", "export lib/cmake/runner", "target lib"}) {
    EXPECT_EQ(asked.count(rule), 1u) << rule << " is not among the install rules";
  }
}

}  // namespace

#include "tests/golden_live/sandbox_home.hpp"

#include <algorithm>  // std::replace
#include <chrono>
#include <functional>
#include <optional>
#include <random>
#include <thread>
#include <utility>

#include "runner/uncaptured_output.hpp"
#include "tests/golden_live/fixture_files.hpp"
#include "tests/golden_live/sandbox_system.hpp"
#include "tests/golden_live/suite_settings.hpp"
#include "tests/golden_live/tool_command.hpp"
#include "text/json_escape.hpp"
#include "text/path_text.hpp"

namespace golden_live {
namespace {

constexpr std::string_view kNameCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kRandomLength = 6;

// Each case thread draws from its own generator: no locking, and two threads
// seeded apart draw different names with overwhelming likelihood.
std::mt19937_64& thread_generator() {
  thread_local std::mt19937_64 generator = [] {
    std::error_code error;
    std::uint64_t seed = system_random_seed(error);
    if (error) {
      seed =
          static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
          std::hash<std::thread::id>{}(std::this_thread::get_id());
    }
    return std::mt19937_64(seed);
  }();
  return generator;
}

}  // namespace

SandboxHome::SandboxHome(SandboxHome&& other) noexcept : path_(std::exchange(other.path_, {})) {}

SandboxHome& SandboxHome::operator=(SandboxHome&& other) noexcept {
  if (this != &other) {
    remove();
    path_ = std::exchange(other.path_, {});
  }
  return *this;
}

SandboxHome::~SandboxHome() {
  remove();
}

void SandboxHome::remove() {
  if (path_.empty()) return;
  if (const std::optional<RemovalFailure> failure = remove_tree(path_)) {
    // Not the case's failure: whatever the tool did has been checked. But a
    // sandbox that stays is said, outside the case's captured output, which
    // a passed case never shows.
    try {
      runner::write_uncaptured_stderr(left_sandbox_warning(path_, *failure));
    } catch (...) {
      // Out of memory for the text: a release never fails.
    }
  }
  path_.clear();
}

std::string left_sandbox_warning(const std::filesystem::path& home, const RemovalFailure& failure) {
  std::string text = "warning: the sandbox home " + text::path_text(home) + " is left behind: ";
  if (!failure.entry.empty()) text += text::path_text(failure.entry) + ": ";
  return text + runner::debug_description(failure.error) + "\n";
}

std::string RandomNames::next_name() {
  std::uniform_int_distribution<std::size_t> pick(0, kNameCharacters.size() - 1);
  std::string name = ".tmp";
  for (std::size_t i = 0; i < kRandomLength; ++i) name += kNameCharacters[pick(thread_generator())];
  return name;
}

void RandomNames::reseed() {
  std::error_code error;
  const std::uint64_t seed = system_random_seed(error);
  if (!error) thread_generator().seed(seed);
}

std::string sandbox_failure_description(const std::filesystem::path& base,
                                        const std::error_code& error) {
  const std::string path = runner::debug_description(text::path_text(base));
  // A taken name is drawn again: only running out of names ends with it.
  if (is_name_taken(error)) {
    return "PathError { path: " + path +
           ", err: Custom { kind: AlreadyExists, error: \"too many temporary files exist\" } }";
  }
  return "PathError { path: " + path + ", err: " + runner::debug_description(error) + " }";
}

std::filesystem::path temp_base(std::error_code& error) {
  error.clear();
  // A test driver's own directory first: it clears it after the test and
  // reports what a test leaves there.
  std::filesystem::path base;
  if (std::optional<std::filesystem::path> driver = configured_driver_temp_dir()) {
    base = std::move(*driver);
  } else {
    base = system_temp_dir(error);
    if (error) return base;
  }
  if (base.is_relative()) {
    std::error_code ignored;
    const std::filesystem::path here = std::filesystem::current_path(ignored);
    if (!ignored) base = here / base;
  }
  return base;
}

std::filesystem::path create_unique_dir(const std::filesystem::path& base, NameSource& names,
                                        std::error_code& error) {
  for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
    if (attempt == 3) names.reseed();
    std::filesystem::path candidate = base / text::path_from_text(names.next_name());
    // One new directory, failing when the name exists: a name another case
    // holds is never shared.
    error = create_new_directory(candidate);
    if (!error) return candidate;
    if (!is_name_taken(error)) return {};
  }
  error = name_taken_error();
  return {};
}

std::string settings_text(std::string_view tool) {
  std::string rewritten(tool);
  std::replace(rewritten.begin(), rewritten.end(), '\\', '/');
  rewritten = text::json_escape(rewritten);
  return R"({"env":{"LARK":")" + rewritten + R"(","LIVE":")" + rewritten + R"( live"},"hooks":{}})";
}

SandboxHome sandbox_home(runner::SourceLocation where) {
  RandomNames names;
  return sandbox_home(names, where);
}

SandboxHome sandbox_home(NameSource& names, runner::SourceLocation where) {
  std::error_code error;
  const std::filesystem::path base = temp_base(error);
  // A temporary directory the system refuses is never replaced by another.
  if (error) runner::fail_unexpected(sandbox_failure_description(base, error), where);
  std::filesystem::path made = create_unique_dir(base, names, error);
  if (error) runner::fail_unexpected(sandbox_failure_description(base, error), where);
  // Owned from here on: a failure below removes the directory on its way out.
  SandboxHome home(std::move(made));
  create_dir_all(home.path() / ".claude", where);
  write_file(home.path() / ".claude" / "settings.json", settings_text(tool_path()), where);
  return home;
}

}  // namespace golden_live

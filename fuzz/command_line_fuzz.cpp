// The runner's command line from fuzzed argument vectors and environment
// settings: parsing never crashes and gives the same answer twice; options
// that parse select cases in registry order and list them in every format.
//
// Input: fields separated by NUL bytes. The fields before a field "\x01"
// are the arguments after the program path; those after it are settings,
// "NAME=VALUE" each.

#include <cstddef>
#include <cstdint>
#include <cstdlib>  // std::abort
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "runner/case.hpp"
#include "runner/cli/help.hpp"
#include "runner/cli/options.hpp"
#include "runner/cli/selection.hpp"
#include "runner/report/report.hpp"

namespace {

// Aborts in every build, unlike assert, which NDEBUG removes; the fuzzer takes the abort as a
// crash.
void require(bool condition) {
  if (!condition) std::abort();
}

runner::CaseOutcome passing() {
  return runner::CaseOutcome::pass();
}
void measuring(runner::Bencher&) {}

runner::CaseDescriptor entry(std::string_view name, bool ignore = false, bool bench = false) {
  runner::CaseDescriptor descriptor;
  descriptor.name = name;
  descriptor.run = &passing;
  descriptor.bench = bench ? &measuring : nullptr;
  descriptor.ignore = ignore;
  descriptor.ignore_message = ignore ? "slow" : nullptr;
  return descriptor;
}

// In ascending byte order of name, as a registry is.
const runner::CaseDescriptor kRegistry[] = {
    entry("a::b::c"),           entry("bench_sum", false, true), entry("caf\xC3\xA9"),
    entry("golden_list_empty"), entry("ignored_case", true),     entry("pick_spec_auto"),
};

// The first argument is the program path, so `arguments` is never empty and front() may be called
// on it. The transparent std::less<> lets a std::string_view be looked up without making a string.
struct Input {
  std::vector<std::string> arguments{"fuzzed_program"};
  std::map<std::string, std::string, std::less<>> settings;
};

// For example "--list", "\x01" and "A=1" joined by NUL bytes give the arguments fuzzed_program and
// --list and the setting A with the value 1. Input of no bytes still holds one field, an empty
// argument.
Input split(std::string_view bytes) {
  Input input;
  bool in_settings = false;
  while (true) {
    const std::size_t end = bytes.find('\0');
    const std::string_view field = bytes.substr(0, end);
    if (field == "\x01") {
      in_settings = true;
    } else if (!in_settings) {
      input.arguments.emplace_back(field);
    } else if (const std::size_t equals = field.find('='); equals != std::string_view::npos) {
      // The first equals sign splits the field, so "A=B=C" sets A to "B=C"; a field without one is
      // dropped. Of two settings with one name, emplace keeps the first.
      input.settings.emplace(field.substr(0, equals), field.substr(equals + 1));
    }
    // This must come before the removal: npos + 1 wraps to 0, so nothing would be removed and the
    // loop would never end.
    if (end == std::string_view::npos) break;
    bytes.remove_prefix(end + 1);
  }
  return input;
}

class DiscardedOutput : public runner::ReportOutput {
 public:
  void write(std::string_view) override {}
};

// Empty for help and for parsed options, which the caller tells apart by the variant's
// alternative.
std::string message_of(const runner::ParseOutcome& outcome) {
  if (const auto* usage = std::get_if<runner::UsageError>(&outcome)) return usage->message;
  if (const auto* setting = std::get_if<runner::SettingError>(&outcome)) return setting->message;
  return {};
}

void check_selection(const runner::RunOptions& options) {
  require(!options.worker_threads || *options.worker_threads >= 1);
  const auto selected = runner::select_cases(options, kRegistry);
  // A subsequence of the registry, in its order.
  std::size_t next = 0;
  // `next` only moves forward. Were bench_sum selected before a::b::c, it would stand at 2 after
  // the first and run to the end, 6, looking for the second; a case selected twice fails the same
  // way.
  for (const runner::CaseDescriptor& descriptor : selected) {
    while (next < std::size(kRegistry) && kRegistry[next].name != descriptor.name) ++next;
    require(next < std::size(kRegistry));
    ++next;
  }
  for (const auto format : {runner::ReportFormat::pretty, runner::ReportFormat::terse,
                            runner::ReportFormat::json, runner::ReportFormat::junit}) {
    // Declared before the formatter that is given it, so it is destroyed after it.
    DiscardedOutput output;
    const auto formatter = runner::make_formatter({.format = format}, output);
    runner::list_cases(options, kRegistry, *formatter, nullptr);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Input input = split(std::string_view(reinterpret_cast<const char*>(data), size));
  // The lookup holds a reference to `input`, which must outlive `settings`.
  const runner::Settings settings([&input](std::string_view name) -> std::optional<std::string> {
    if (const auto found = input.settings.find(name); found != input.settings.end()) {
      return found->second;
    }
    return std::nullopt;
  });
  const runner::ParseOutcome first = runner::parse_run_options(input.arguments, settings);
  const runner::ParseOutcome second = runner::parse_run_options(input.arguments, settings);
  // Comes first because std::get on `second` below needs the same alternative and throws
  // otherwise.
  require(first.index() == second.index());
  require(message_of(first) == message_of(second));
  if (std::holds_alternative<runner::UsageError>(first) ||
      std::holds_alternative<runner::SettingError>(first)) {
    require(!message_of(first).empty());
  } else if (std::holds_alternative<runner::HelpRequested>(first)) {
    require(!runner::help_text(input.arguments.front()).empty());
  } else {
    const auto& options = std::get<runner::RunOptions>(first);
    require(options == std::get<runner::RunOptions>(second));
    check_selection(options);
  }
  return 0;
}

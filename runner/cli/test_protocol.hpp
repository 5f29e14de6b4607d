#pragma once
/// What a test driver such as Bazel asks of a run through the environment:
/// which shard of the cases to run, where to say that the runner shards,
/// where to put the JUnit document, a file whose presence means the runner
/// did not end normally, and an extra filter. The runner's command line,
/// help and texts stay as they are. The variables are listed with their
/// meaning in runner/settings.hpp.

#include <optional>
#include <span>
#include <string>
#include <variant>

#include "runner/case.hpp"
#include "runner/cli/options.hpp"
#include "runner/settings.hpp"

namespace runner {

/// The driver's requests; every field is absent when its variable is.
struct TestProtocol {
  std::optional<ShardPart> shard;
  std::optional<std::string> shard_status_file;
  std::optional<std::string> xml_output_file;
  std::optional<std::string> premature_exit_file;
  std::optional<std::string> test_filter;  // an empty value counts as absent

  bool operator==(const TestProtocol&) const = default;
};

/// Reads the driver's variables. A shard index or count that is not a
/// decimal number, a count of 0, an index not below the count, one of the
/// two without the other, an empty path, or a value that is not UTF-8, gives
/// the `SettingError` whose message is the whole "error: ..." line.
std::variant<TestProtocol, SettingError> read_test_protocol(const Settings& settings);

/// `options` with the protocol's filter and shard added to its selection.
RunOptions with_protocol_selection(RunOptions options, const TestProtocol& protocol);

/// The stop for a driver's filter that names no case of `registry` at all
/// (a typo, or a pattern the runner does not speak, such as `golden_*`): a
/// run of nothing would pass and hide it. Nothing without a filter, or when
/// it matches a case as a command-line filter does (with `--exact`,
/// exactly), whether or not the shard holds that case.
std::optional<SettingError> refuse_filter_naming_no_case(const RunOptions& options,
                                                         std::span<const CaseDescriptor> registry);

/// The files a run leaves for the driver. `begin` touches the shard status
/// file and creates the premature-exit file; `end_normally` removes the
/// latter, so that a crash or an exit from inside a case leaves it behind.
/// Both throw `FileError` (runner/os/file_error.hpp), naming the variable and
/// the path, when the file system refuses.
class ProtocolFiles {
 public:
  explicit ProtocolFiles(const TestProtocol& protocol) : protocol_(protocol) {}
  void begin();
  void end_normally();

 private:
  const TestProtocol& protocol_;
};

}  // namespace runner

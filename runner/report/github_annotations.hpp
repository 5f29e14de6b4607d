#pragma once
/// GitHub Actions' annotations (RUNNER_ANNOTATE=github): each failed case
/// becomes one workflow command on standard error, which GitHub shows on
/// the run's page and beside the failed line in the code. Standard output,
/// where the report goes, is left alone.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "runner/report/failure_facts.hpp"
#include "runner/report/report.hpp"

namespace runner {

/// GitHub shows this many error annotations of a step and drops the rest.
inline constexpr std::size_t kMaxAnnotations = 10;

/// `text` as a workflow command's message: "%" as "%25", CR as "%0D", LF as
/// "%0A", and bytes that are not UTF-8 replaced by U+FFFD.
std::string github_message_escaped(std::string_view text);

/// `text` as a workflow command's property value: as a message, and also
/// ":" as "%3A" and "," as "%2C".
std::string github_property_escaped(std::string_view text);

/// `file` relative to `workspace` when it is an absolute path that lies
/// under it (written with forward slashes), else `file` unchanged: a
/// relative path is already relative to the project's source root.
std::string workspace_relative(std::string_view file, const std::optional<std::string>& workspace);

/// "::error file=F,line=L,title=CASE::MESSAGE" and a line feed; without a
/// file, only the title.
std::string github_error_command(std::string_view case_name, const FailureFacts& facts,
                                 const std::optional<std::string>& workspace);

/// Writes one error command per failed case as its result arrives, the
/// first `kMaxAnnotations` of them, and, when the run ends, one warning
/// command saying how many it left out. Takes no part in the run's success.
class GithubAnnotations final : public ReportFormatter {
 public:
  /// `workspace`: GITHUB_WORKSPACE, which file paths are made relative to.
  GithubAnnotations(ReportOutput& standard_error, std::optional<std::string> workspace);

  void on_run_start(std::size_t count, std::optional<std::uint64_t> shuffle_seed) override;
  void on_case_result(const CompletedCase& completed, const RunTally& tally) override;
  bool on_run_finish(const RunTally& tally) override;
  /// The cases still running are annotated as failed ones.
  void on_run_interrupted(const RunTally& tally,
                          std::span<const CaseDescriptor* const> still_running) override;

 private:
  void annotate(std::string_view case_name, const FailureFacts& facts);
  void write_left_out();

  std::optional<std::string> workspace_;
  std::size_t annotated_ = 0;
  std::size_t left_out_ = 0;
};

}  // namespace runner

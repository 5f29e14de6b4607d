#pragma once
/// The report interface every format implements, and where report text goes.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "runner/case.hpp"
#include "runner/report/completed_case.hpp"
#include "runner/report/report_config.hpp"
#include "runner/report/run_tally.hpp"

namespace runner {

enum class Color { red, green, yellow, cyan };

/// Where report text goes: standard output, or a buffer in tests. Every write
/// is flushed at once, so progress shows through pipes. A failed write throws
/// `std::system_error`, which ends the run with an I/O error.
class ReportOutput {
 public:
  virtual ~ReportOutput() = default;
  virtual void write(std::string_view text) = 0;
  /// Sets the foreground colour; false when this output cannot colour.
  virtual bool set_color(Color) { return false; }
  /// Back to plain text after `set_color`.
  virtual void reset_color() {}
  /// The report is whole: nothing more is written. A file output puts the
  /// file in place now; standard output has nothing to do.
  virtual void complete() {}
};

/// Reacts to the run's events and to the listing's. The runner thread is the
/// only caller; a formatter writes only to its `ReportOutput`. The events most
/// formats leave alone do nothing by default, and the listing is the pretty
/// one unless a format writes its own.
class ReportFormatter {
 public:
  virtual ~ReportFormatter() = default;

  /// Before any case starts: the number of selected cases and the seed in use.
  virtual void on_run_start(std::size_t count, std::optional<std::uint64_t> shuffle_seed) = 0;
  /// A case is about to start (ignored ones included), in start order.
  virtual void on_case_start(const CaseDescriptor&) {}
  /// A case has been running for `SlowCaseWarnings::kWarnAfter` (several
  /// workers only; once per case).
  virtual void on_case_timeout(const CaseDescriptor&) {}
  /// A case ended; `tally` is as before this result is counted. The output
  /// may be a whole flooded stream: keep none of it; the tally holds what a
  /// report writes at the end.
  virtual void on_case_result(const CompletedCase& completed, const RunTally& tally) = 0;
  /// All cases ended; answers whether the run succeeded. `tally` holds the
  /// output of every failed case and, when output is shown, of every passed
  /// one.
  virtual bool on_run_finish(const RunTally& tally) = 0;
  /// The run was interrupted (SIGINT, SIGTERM, SIGHUP) before it finished;
  /// no run finish follows, and results that arrive later are not reported.
  /// `tally` holds what was reported; `still_running` the cases started and
  /// not reported, in selection order.
  virtual void on_run_interrupted(const RunTally& /*tally*/,
                                  std::span<const CaseDescriptor* const> /*still_running*/) {}
  /// A case crashed (a fatal signal, an unhandled exception) and the process
  /// ends by it once this returns; no run finish follows. `crashed` is its
  /// result, failed with the cause as its note and its stack in its output;
  /// `still_running` the other cases started and not reported. The human
  /// formats write nothing more: the crashed case's output already stands
  /// last on standard output.
  virtual void on_run_crashed(const RunTally& /*tally*/, const CompletedCase& /*crashed*/,
                              std::span<const CaseDescriptor* const> /*still_running*/) {}

  /// Listing mode: before the first listed case.
  virtual void on_listing_start() {}
  /// Listing mode: one selected case.
  virtual void on_listed_case(const CaseDescriptor& descriptor);
  /// Listing mode: after the last case, with the counts listed.
  virtual void on_listing_end(std::size_t tests, std::size_t benchmarks, std::size_t ignored);

 protected:
  explicit ReportFormatter(ReportOutput& output) : output_(&output) {}

  ReportOutput& output() const { return *output_; }

 private:
  ReportOutput* output_;  // a pointer, so that formatters stay assignable
};

/// An output that drops every write: for a formatter that writes nothing
/// itself, such as one that forwards events or records them in a test.
ReportOutput& discarded_output();

/// The formatter named by `config.format`, writing to `output`.
std::unique_ptr<ReportFormatter> make_formatter(const ReportConfig& config, ReportOutput& output);

}  // namespace runner

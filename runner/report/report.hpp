#pragma once
/// The report interface every format implements, and where report text goes.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "runner/case.hpp"
#include "runner/completed_case.hpp"
#include "runner/options.hpp"
#include "runner/run_tally.hpp"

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
};

/// Reacts to the run's events and to the listing's. The runner thread is the
/// only caller; a formatter writes only to its `ReportOutput`.
class ReportFormatter {
 public:
  virtual ~ReportFormatter() = default;

  /// Before any case starts: the number of selected cases and the seed in use.
  virtual void on_run_start(std::size_t count, std::optional<std::uint64_t> shuffle_seed) = 0;
  /// A case is about to start (ignored ones included), in start order.
  virtual void on_case_start(const CaseDescriptor& descriptor) = 0;
  /// A case has been running for 60 seconds (several workers only; once per case).
  virtual void on_case_timeout(const CaseDescriptor& descriptor) = 0;
  /// A case ended; `tally` is as before this result is counted.
  virtual void on_case_result(const CompletedCase& completed, const RunTally& tally) = 0;
  /// All cases ended; answers whether the run succeeded.
  virtual bool on_run_finish(const RunTally& tally) = 0;

  /// Listing mode: before the first listed case.
  virtual void on_listing_start() {}
  /// Listing mode: one selected case.
  virtual void on_listed_case(const CaseDescriptor& descriptor) = 0;
  /// Listing mode: after the last case, with the counts listed.
  virtual void on_listing_end(std::size_t tests, std::size_t benchmarks, std::size_t ignored) = 0;
};

/// How the console run set up its report.
struct ReportSetup {
  bool use_color = false;
  bool several_workers = false;
  std::size_t name_width = 0;  // padding of benchmark names
};

/// The formatter named by `options.format`, writing to `output`.
std::unique_ptr<ReportFormatter> make_formatter(const RunOptions& options, ReportOutput& output,
                                                const ReportSetup& setup);

}  // namespace runner

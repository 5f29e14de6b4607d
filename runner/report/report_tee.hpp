#pragma once
/// Several reports of one run: every event goes to each.

#include <vector>

#include "runner/report/report.hpp"

namespace runner {

/// Forwards the run's events to `primary`, then to each of `secondaries` in
/// order; whether the run succeeded is the primary's answer. Listings go to
/// the primary alone.
class ReportTee final : public ReportFormatter {
 public:
  ReportTee(ReportFormatter& primary, std::vector<ReportFormatter*> secondaries);

  void on_run_start(std::size_t count, std::optional<std::uint64_t> shuffle_seed) override;
  void on_case_start(const CaseDescriptor& descriptor) override;
  void on_case_timeout(const CaseDescriptor& descriptor) override;
  void on_case_result(const CompletedCase& completed, const RunTally& tally) override;
  bool on_run_finish(const RunTally& tally) override;
  void on_run_interrupted(const RunTally& tally,
                          std::span<const CaseDescriptor* const> still_running) override;
  void on_run_crashed(const RunTally& tally, const CompletedCase& crashed,
                      std::span<const CaseDescriptor* const> still_running) override;

  void on_listing_start() override;
  void on_listed_case(const CaseDescriptor& descriptor) override;
  void on_listing_end(std::size_t tests, std::size_t benchmarks, std::size_t ignored) override;

 private:
  ReportFormatter& primary_;
  std::vector<ReportFormatter*> secondaries_;
};

}  // namespace runner

/*
 * Fans one stream of run events out to several formatters. Each run event is passed on
 * synchronously, first to the primary and then to the secondaries in vector order, with the same
 * arguments. The tee writes no text itself and keeps no state about the run. An exception from one
 * formatter leaves the later ones without that event.
 */
#include "runner/report/report_tee.hpp"

namespace runner {

// The base class needs an output, so it gets the discarding one. The formatters are held by
// reference and raw pointer, not owned: they must outlive the tee, and no secondary may be null,
// as none is checked. An empty vector is fine.
ReportTee::ReportTee(ReportFormatter& primary, std::vector<ReportFormatter*> secondaries)
    : ReportFormatter(discarded_output()),
      primary_(primary),
      secondaries_(std::move(secondaries)) {}

void ReportTee::on_run_start(std::size_t count, std::optional<std::uint64_t> shuffle_seed) {
  primary_.on_run_start(count, shuffle_seed);
  for (ReportFormatter* secondary : secondaries_) secondary->on_run_start(count, shuffle_seed);
}

void ReportTee::on_case_start(const CaseDescriptor& descriptor) {
  primary_.on_case_start(descriptor);
  for (ReportFormatter* secondary : secondaries_) secondary->on_case_start(descriptor);
}

void ReportTee::on_case_timeout(const CaseDescriptor& descriptor) {
  primary_.on_case_timeout(descriptor);
  for (ReportFormatter* secondary : secondaries_) secondary->on_case_timeout(descriptor);
}

void ReportTee::on_case_result(const CompletedCase& completed, const RunTally& tally) {
  primary_.on_case_result(completed, tally);
  for (ReportFormatter* secondary : secondaries_) secondary->on_case_result(completed, tally);
}

bool ReportTee::on_run_finish(const RunTally& tally) {
  // Kept until the secondaries have finished too; their own answers are dropped.
  const bool succeeded = primary_.on_run_finish(tally);
  for (ReportFormatter* secondary : secondaries_) secondary->on_run_finish(tally);
  return succeeded;
}

void ReportTee::on_run_interrupted(const RunTally& tally,
                                   std::span<const CaseDescriptor* const> still_running) {
  primary_.on_run_interrupted(tally, still_running);
  for (ReportFormatter* secondary : secondaries_) {
    secondary->on_run_interrupted(tally, still_running);
  }
}

void ReportTee::on_run_crashed(const RunTally& tally, const CompletedCase& crashed,
                               std::span<const CaseDescriptor* const> still_running) {
  primary_.on_run_crashed(tally, crashed, still_running);
  for (ReportFormatter* secondary : secondaries_) {
    secondary->on_run_crashed(tally, crashed, still_running);
  }
}

// Secondaries hear none of the three listing events, so a listing is printed once however many
// reports are attached.
void ReportTee::on_listing_start() {
  primary_.on_listing_start();
}

void ReportTee::on_listed_case(const CaseDescriptor& descriptor) {
  primary_.on_listed_case(descriptor);
}

void ReportTee::on_listing_end(std::size_t tests, std::size_t benchmarks, std::size_t ignored) {
  primary_.on_listing_end(tests, benchmarks, ignored);
}

}  // namespace runner

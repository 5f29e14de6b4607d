/*
 * Writes a run or a listing as JSON, one object to a line, each line as its event arrives. The
 * event methods put a line together and pass it to `write_line`; result lines come from
 * `json_result_line`, which picks the benchmark or the test shape and nests the earlier attempts
 * of a case that ran again. Members are joined by hand, so the helpers for optional ones return
 * text that starts with its own comma, or nothing. Between events the report keeps only the
 * setting for showing output.
 */
#include "runner/report/json_report.hpp"

#include "runner/report/number_text.hpp"
#include "text/json_escape.hpp"
#include "text/utf8.hpp"

namespace runner {
namespace {

// Read as UTF-8 first: a note quotes the case's own failure message, and a
// byte that is not UTF-8 would make the line unreadable as JSON.
std::string quoted(std::string_view value) {
  return '"' + text::json_escape(text::utf8_lossy(value)) + '"';
}

// The event word and the trailing member, if any, of a case result.
struct ResultFields {
  std::string operator()(const Passed&) const { return R"("ok")"; }
  std::string operator()(const Failed&) const { return R"("failed")"; }
  std::string operator()(const FailedWithNote&) const { return R"("failed")"; }
  std::string operator()(const FailedTimeLimit&) const { return R"("failed")"; }
  std::string operator()(const Ignored&) const { return R"("ignored")"; }
  // `std::visit` needs an overload for every verdict; a measured result gets its line from
  // `bench_line` instead.
  std::string operator()(const Measured&) const { return {}; }
};

// The member that only some verdicts have, with its leading comma. The template takes the verdicts
// that add nothing; an exact overload wins over it.
struct ResultExtra {
  std::string operator()(const FailedWithNote& verdict) const {
    return R"(, "message": )" + quoted(verdict.note);
  }
  std::string operator()(const FailedTimeLimit&) const {
    return R"(, "reason": "time limit exceeded")";
  }
  std::string operator()(const Ignored&) const {
    // An ignored case need not give a reason; without one the member is left out, whereas a
    // listing writes it empty.
    if (descriptor.ignore_message == nullptr) return {};
    return R"(, "message": )" + quoted(descriptor.ignore_message);
  }
  template <typename Other>
  std::string operator()(const Other&) const {
    return {};
  }
  const CaseDescriptor& descriptor;
};

// With retries, the run's count of flaky cases.
std::string flaky_member(const RunTally& tally) {
  // A written 0 thus says that `retries` was not zero and no case was flaky.
  if (tally.retries == 0) return {};
  return R"(, "flaky": )" + std::to_string(tally.flaky);
}

std::string bench_line(const CaseDescriptor& descriptor, const BenchSamples& samples) {
  std::string line = R"({ "type": "bench", "name": )" + quoted(descriptor.name) +
                     R"(, "median": )" + plain_decimal(samples.median_ns) + R"(, "deviation": )" +
                     plain_decimal(samples.deviation_ns);
  // A zero throughput is left out, so readers must accept a line without this member.
  if (samples.mib_per_second != 0) {
    line += R"(, "mib_per_second": )" + plain_decimal(samples.mib_per_second);
  }
  return line + " }";
}

// `"event": ...` up to the verdict's own member: what a result line and an
// earlier attempt share.
std::string result_members(const CompletedCase& completed, bool show_output) {
  std::string members = R"("event": )" + std::visit(ResultFields{}, completed.verdict);
  if (completed.duration) members += R"(, "exec_time": )" + plain_seconds(*completed.duration);
  const bool passed = std::holds_alternative<Passed>(completed.verdict);
  // A passed case's output is written only when asked for; with any other verdict it is written
  // whenever there is some.
  if (!completed.output.empty() && (show_output || !passed)) {
    members += R"(, "stdout": )" + quoted(completed.output);
  }
  return members + std::visit(ResultExtra{*completed.descriptor}, completed.verdict);
}

// A case that ran again: which attempt this is, whether it is flaky, and
// each attempt that failed before it.
std::string attempt_members(const CompletedCase& completed) {
  std::string members = R"(, "attempt": )" + std::to_string(completed.attempt()) +
                        R"(, "flaky": )" + (completed.is_flaky() ? "true" : "false") +
                        R"(, "attempts": [)";
  // Numbers the attempts from 1 in the order they are stored. One earlier plain failure with no
  // time or output gives `[ { "attempt": 1, "event": "failed" } ]`; from the second on, each entry
  // brings its own comma.
  std::size_t number = 0;
  for (const CompletedCase& earlier : completed.earlier_attempts) {
    ++number;
    members += (number == 1 ? R"( { "attempt": )" : R"(, { "attempt": )") + std::to_string(number) +
               ", " + result_members(earlier, true) + " }";
  }
  return members + " ]";
}

}  // namespace

std::string json_result_line(const CompletedCase& completed, bool show_output) {
  const CaseDescriptor& descriptor = *completed.descriptor;
  // A benchmark's line has a shape of its own, with no event, output or attempts, so it is
  // returned before the test line begins.
  if (const auto* measured = std::get_if<Measured>(&completed.verdict)) {
    return bench_line(descriptor, measured->samples);
  }
  std::string line = R"({ "type": "test", "name": )" + quoted(descriptor.name) + ", " +
                     result_members(completed, show_output);
  if (!completed.earlier_attempts.empty()) line += attempt_members(completed);
  return line + " }";
}

JsonReport::JsonReport(ReportOutput& output, const ReportConfig& config)
    : ReportFormatter(output), show_output_(config.show_output) {}

void JsonReport::on_run_start(std::size_t count, std::optional<std::uint64_t> shuffle_seed) {
  // The object stays open until the end of the method, so that the seed can still be added when
  // there is one.
  std::string line =
      R"({ "type": "suite", "event": "started", "test_count": )" + std::to_string(count);
  if (shuffle_seed) line += R"(, "shuffle_seed": )" + std::to_string(*shuffle_seed);
  write_line(line + " }");
}

void JsonReport::on_case_start(const CaseDescriptor& descriptor) {
  write_line(R"({ "type": "test", "event": "started", "name": )" + quoted(descriptor.name) + " }");
}

void JsonReport::on_case_timeout(const CaseDescriptor& descriptor) {
  write_line(R"({ "type": "test", "event": "timeout", "name": )" + quoted(descriptor.name) + " }");
}

void JsonReport::on_case_result(const CompletedCase& completed, const RunTally&) {
  write_line(json_result_line(completed, show_output_));
}

// The crashed case gets an ordinary result line; the cases in the span are not written, and no
// closing suite line comes from here.
void JsonReport::on_run_crashed(const RunTally& tally, const CompletedCase& crashed,
                                std::span<const CaseDescriptor* const>) {
  on_case_result(crashed, tally);
}

bool JsonReport::on_run_finish(const RunTally& tally) {
  // Taken once, so that the event word and the returned value agree.
  const bool success = tally.succeeded();
  // The run is always timed here, so the duration is always written.
  write_line(R"({ "type": "suite", "event": ")" + std::string(success ? "ok" : "failed") +
             R"(", "passed": )" + std::to_string(tally.passed) + R"(, "failed": )" +
             std::to_string(tally.failed) + R"(, "ignored": )" + std::to_string(tally.ignored) +
             R"(, "measured": )" + std::to_string(tally.measured) + R"(, "filtered_out": )" +
             std::to_string(tally.filtered_out) + flaky_member(tally) + R"(, "exec_time": )" +
             plain_seconds(tally.duration) + " }");
  return success;
}

void JsonReport::on_listing_start() {
  write_line(R"({ "type": "suite", "event": "discovery" })");
}

// The same members are written for every case, so a null `ignore_message` becomes an empty string
// here.
void JsonReport::on_listed_case(const CaseDescriptor& descriptor) {
  write_line(R"({ "type": ")" + std::string(descriptor.is_benchmark() ? "benchmark" : "test") +
             R"(", "event": "discovered", "name": )" + quoted(descriptor.name) + R"(, "ignore": )" +
             (descriptor.ignore ? "true" : "false") + R"(, "ignore_message": )" +
             quoted(descriptor.ignore_message ? descriptor.ignore_message : "") +
             R"(, "source_path": )" + quoted(descriptor.source_path) + R"(, "start_line": )" +
             std::to_string(descriptor.start_line) + R"(, "start_col": )" +
             std::to_string(descriptor.start_col) + R"(, "end_line": )" +
             std::to_string(descriptor.end_line) + R"(, "end_col": )" +
             std::to_string(descriptor.end_col) + " }");
}

// `ignored` stands beside the total and is not added to it: 3 tests and 2 benchmarks, 1 of them
// ignored, give a total of 5.
void JsonReport::on_listing_end(std::size_t tests, std::size_t benchmarks, std::size_t ignored) {
  write_line(R"({ "type": "suite", "event": "completed", "tests": )" + std::to_string(tests) +
             R"(, "benchmarks": )" + std::to_string(benchmarks) + R"(, "total": )" +
             std::to_string(tests + benchmarks) + R"(, "ignored": )" + std::to_string(ignored) +
             " }");
}

// The object and its line feed go out in a single `write`; callers pass the line without a break.
void JsonReport::write_line(const std::string& line) {
  output().write(line + "\n");
}

}  // namespace runner

/*
 * Runs one case on the calling thread and turns the way it ends into a `CompletedCase`.
 * `call_case` and `call_bench` hand the code to run to `run_guarded`, which sets up the thread's
 * scopes and capture; `call_guarded` reduces a return or an exception to a `CallEnd`. `judge`
 * weighs that end against the failure the descriptor expects, and `apply_time_limit` may then fail
 * a pass that took too long. The output is taken from the buffer only after the capture has ended
 * and the call's own share of the failure text is gone.
 */
#include "runner/exec/case_call.hpp"

#include <cxxabi.h>  // abi::__cxa_current_exception_type

#include <chrono>
#include <cstdlib>  // std::free
#include <memory>
#include <typeinfo>

#include "runner/bench.hpp"
#include "runner/check.hpp"
#include "runner/exec/capture.hpp"
#include "runner/exec/case_attempt.hpp"
#include "runner/exec/case_cancellation.hpp"
#include "runner/exec/failure_text.hpp"
#include "runner/exec/forced_unwind.hpp"

namespace runner {
namespace {

using Clock = std::chrono::steady_clock;

std::string did_not_fail_note(const CaseDescriptor& descriptor) {
  std::string note = "test did not panic as expected";
  if (!descriptor.source_path.empty()) {
    note += " at " + std::string(descriptor.source_path) + ":" +
            std::to_string(descriptor.start_line) + ":" + std::to_string(descriptor.start_col);
  }
  return note;
}

// Expects a call that failed, with `message` set unless the kind is `failed_without_text`. An
// exception without text can never match, whatever text is expected; otherwise the expected text
// may stand anywhere in the message, compared case-sensitively.
CaseVerdict judge_expected_text(std::string_view expected, const CallEnd& end) {
  if (end.kind == CallEnd::Kind::failed_without_text) {
    return FailedWithNote{"expected panic with string value,\n found non-string value: `" +
                          debug_description(end.type_name) +
                          "`\n     expected substring: " + debug_description(expected)};
  }
  if (end.message->find(expected) != std::string::npos) return Passed{};
  return FailedWithNote{"panic did not contain expected string\n      panic message: " +
                        debug_description(*end.message) +
                        "\n expected substring: " + debug_description(expected)};
}

// The readable name of the exception being handled.
std::string current_exception_type() {
  // Null when the exception has no C++ type information, as one thrown by another language's
  // runtime.
  const std::type_info* type = abi::__cxa_current_exception_type();
  if (type == nullptr) return "unknown";
  int status = 0;
  // `__cxa_demangle` allocates its result with malloc, hence the `std::free` deleter. When it
  // fails, the mangled name is used instead.
  std::unique_ptr<char, decltype(&std::free)> readable(
      abi::__cxa_demangle(type->name(), nullptr, nullptr, &status), &std::free);
  return status == 0 && readable ? readable.get() : type->name();
}

// Calls `entry`, turning every way it can end into a `CallEnd`. A check that
// failed has written its report already; other exceptions get theirs here.
template <class Entry>
CallEnd call_guarded(Entry&& entry) {
  try {
    const CaseOutcome outcome = entry();
    if (outcome.passed) return CallEnd::completed();
    return CallEnd::failure(outcome.message);
  } catch (CheckFailure& failure) {
    return CallEnd::failure(failure.shared_message(), failure.where());
  } catch (CaseSkipped& skipped) {
    return CallEnd::skip(skipped.reason());
  } catch (ForcedUnwind&) {
    throw;  // thread cancellation must go on unwinding
  } catch (const std::exception& error) {
    // Built once and used twice: the report reads it first, then the `CallEnd` takes it over. The
    // handler still runs under the case's capture, as `run_guarded` ends that only after this
    // function returns.
    std::string message = with_row_values(error.what());
    report_uncaught_failure(message);
    return CallEnd::failure(std::move(message));
  } catch (...) {
    const std::string type = current_exception_type();
    report_uncaught_failure(with_row_values(failure_without_text_message(type)));
    return CallEnd::failure_without_text(type);
  }
}

// Where and why the call failed; its message only when `keep_message`.
CaseFailure failure_of(const CallEnd& end, bool keep_message) {
  // Meant for a call that did not complete. A failure with text shares its message instead of
  // copying it; one without text gets a sentence made from its type name.
  CaseFailure failure{.message = nullptr, .where = end.where};
  if (!keep_message) return failure;
  failure.message =
      end.kind == CallEnd::Kind::failed
          ? end.message
          : std::make_shared<const std::string>(failure_without_text_message(end.type_name));
  return failure;
}

template <class Entry>
CompletedCase run_guarded(const CaseDescriptor& descriptor, std::size_t position,
                          const CaseCallSettings& settings, Entry&& entry) {
  // These scopes belong to the calling thread and last until the function returns, or until an
  // exception that `call_guarded` passes on unwinds it.
  const CaseNameScope name(descriptor.name);
  const CaseRowScope row(descriptor.table_row);
  const CaseCancellationScope cancellation(settings.cancellation);
  const CaseAttemptScope attempt(settings.attempt);
  CaptureBuffer own_buffer;
  // A buffer given by the caller outlives this call, so what the case printed can still be read
  // there if the call never returns; the local one dies with this frame.
  CaptureBuffer& buffer = settings.buffer != nullptr ? *settings.buffer : own_buffer;
  std::optional<ThreadCapture> capture;
  if (settings.capture) capture.emplace(buffer);
  const auto start = Clock::now();
  CallEnd end = call_guarded(entry);
  const std::chrono::nanoseconds elapsed = Clock::now() - start;
  // `duration` is set only when time limits are in use, and without it no limit can be applied;
  // `elapsed` is recorded in either case.
  std::optional<std::chrono::nanoseconds> duration;
  if (settings.time_limits) duration = elapsed;
  // Ends the capture before the verdict is worked out, so that nothing this thread prints from
  // here on is added to the case's output.
  capture.reset();
  CompletedCase completed;
  completed.position = position;
  completed.descriptor = &descriptor;
  completed.verdict =
      apply_time_limit(judge(descriptor, end), descriptor, duration, settings.time_limits);
  completed.duration = duration;
  completed.elapsed = elapsed;
  // Two cases get no failure record: one that failed as expected, since its verdict is a pass, and
  // one that should have failed but completed, since there is no failure to describe and its
  // verdict carries a note.
  if (end.kind != CallEnd::Kind::completed && is_failure(completed.verdict)) {
    completed.failure = failure_of(end, settings.keep_failure_message);
  }
  const bool skipped = end.kind == CallEnd::Kind::skipped;
  end = {};  // lets the buffer take the failure text's storage rather than copy it
  completed.output = buffer.take();
  // A case that skipped itself is reported as one that never ran: its
  // reason says why, and what it printed on the way is not shown.
  if (skipped) completed.output = std::string();
  return completed;
}

}  // namespace

CompletedCase call_case(const CaseDescriptor& descriptor, std::size_t position,
                        const CaseCallSettings& settings) {
  return run_guarded(descriptor, position, settings, [&] {
    // A table row comes first, then `run`; what is left must be a benchmark, so `bench` has to be
    // set when the other two are not. Here it runs in the `once` mode and its samples are not
    // looked at.
    if (const TableRowCase* row = descriptor.table_row) {
      row->table->run_row(row->index);
      return CaseOutcome::pass();
    }
    if (descriptor.run != nullptr) return descriptor.run();
    Bencher bencher(Bencher::Mode::once);
    descriptor.bench(bencher);
    return CaseOutcome::pass();
  });
}

CompletedCase call_bench(const CaseDescriptor& descriptor, std::size_t position,
                         const CaseCallSettings& settings) {
  // Lives outside the callable so that its samples can still be read after the guarded run.
  Bencher bencher(Bencher::Mode::measure);
  CompletedCase completed = run_guarded(descriptor, position, settings, [&] {
    descriptor.bench(bencher);
    return CaseOutcome::pass();
  });
  // Only a pass becomes a measurement; a failure, a skip or an exceeded time limit keeps its
  // verdict. A benchmark that left no samples answers empty ones.
  if (std::holds_alternative<Passed>(completed.verdict)) {
    completed.verdict = Measured{bencher.samples().value_or(BenchSamples{})};
  }
  return completed;
}

std::string failure_without_text_message(std::string_view type_name) {
  return "an exception of type " + std::string(type_name) + " carrying no text";
}

CaseVerdict judge(const CaseDescriptor& descriptor, const CallEnd& end) {
  // Checked before the expected failure, so a case that skips itself is ignored even when it was
  // meant to fail. The skip's reason is read from `message`, which must be set.
  if (end.kind == CallEnd::Kind::skipped) return Ignored{*end.message};
  const bool completed = end.kind == CallEnd::Kind::completed;
  switch (descriptor.expected_failure.kind) {
    case ExpectedFailureKind::none:
      if (completed) return Passed{};
      return Failed{};
    case ExpectedFailureKind::any:
      if (completed) return FailedWithNote{did_not_fail_note(descriptor)};
      return Passed{};
    case ExpectedFailureKind::containing:
      if (completed) return FailedWithNote{did_not_fail_note(descriptor)};
      return judge_expected_text(descriptor.expected_failure.text, end);
  }
  // Reached only by a kind outside the three above, which then counts as a failure rather than a
  // pass.
  return Failed{};
}

CaseVerdict apply_time_limit(CaseVerdict verdict, const CaseDescriptor& descriptor,
                             std::optional<std::chrono::nanoseconds> duration,
                             const std::optional<TimeLimits>& limits) {
  // Only a pass can turn into a time failure, so the cause of an earlier failure is never hidden.
  // Limits that are present but not enforced change nothing here.
  if (std::holds_alternative<Passed>(verdict) && duration && limits && limits->enforce &&
      limits->is_critical(descriptor.test_type, *duration)) {
    return FailedTimeLimit{};
  }
  return verdict;
}

}  // namespace runner

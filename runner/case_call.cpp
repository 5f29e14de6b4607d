/*
 * Runs one case or benchmark on the calling thread and turns its ending into a `CompletedCase`.
 * Both entry points wrap the descriptor's function in a lambda for `run_guarded`, which names the
 * case, captures its output if asked, and times the call. The `CallEnd` from `call_guarded` then
 * goes through `judge` and `apply_time_limit` to become the verdict; a benchmark that passed has
 * it replaced by its figures.
 */
#include "runner/case_call.hpp"

#include <cxxabi.h>  // abi::__cxa_current_exception_type, abi::__forced_unwind

#include <chrono>
#include <cstdlib>  // std::free
#include <memory>
#include <typeinfo>

#include "runner/bench.hpp"
#include "runner/capture.hpp"
#include "runner/check.hpp"
#include "runner/failure_text.hpp"
#include "runner/judge.hpp"

namespace runner {
namespace {

using Clock = std::chrono::steady_clock;

// The readable name of the exception being handled.
std::string current_exception_type() {
  const std::type_info* type = abi::__cxa_current_exception_type();
  if (type == nullptr) return "unknown";
  int status = 0;
  // The demangler allocates its result with malloc, hence `std::free` as the deleter. If it fails,
  // the mangled name is returned instead.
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
  } catch (const CheckFailure& failure) {
    return CallEnd::failure(failure.message());
  } catch (abi::__forced_unwind&) {
    // Caught by its own type because `catch (...)` below would otherwise swallow it.
    throw;  // thread cancellation must go on unwinding
  } catch (const std::exception& error) {
    report_uncaught_failure(error.what());
    return CallEnd::failure(error.what());
  } catch (...) {
    const std::string type = current_exception_type();
    report_uncaught_failure("an exception of type " + type + " carrying no text");
    return CallEnd::failure_without_text(type);
  }
}

template <class Entry>
CompletedCase run_guarded(const CaseDescriptor& descriptor, std::size_t position,
                          const CaseJobSettings& settings, Entry&& entry) {
  const CaseNameScope name(descriptor.name);
  // Declared before `capture`, so the buffer outlives it on every way out, unwinding included.
  CaptureBuffer buffer;
  std::optional<ThreadCapture> capture;
  if (settings.capture) capture.emplace(buffer);
  const auto start = Clock::now();
  const CallEnd end = call_guarded(entry);
  std::optional<std::chrono::nanoseconds> duration;
  // Without time limits the duration stays empty, both for the verdict and in the result.
  if (settings.time_limits) duration = Clock::now() - start;
  // Ends the capture before the buffer's contents are read below.
  capture.reset();
  CompletedCase completed;
  completed.position = position;
  completed.descriptor = &descriptor;
  completed.verdict =
      apply_time_limit(judge(descriptor, end), descriptor, duration, settings.time_limits);
  completed.duration = duration;
  completed.output = buffer.contents();
  return completed;
}

}  // namespace

CompletedCase run_case_job(const CaseDescriptor& descriptor, std::size_t position,
                           const CaseJobSettings& settings) {
  return run_guarded(descriptor, position, settings, [&] {
    if (descriptor.run != nullptr) return descriptor.run();
    Bencher bencher(Bencher::Mode::once);
    descriptor.bench(bencher);
    return CaseOutcome::pass();
  });
}

CompletedCase run_bench_job(const CaseDescriptor& descriptor, std::size_t position,
                            const CaseJobSettings& settings) {
  // Lives outside the lambda so that its samples can still be read after the call.
  Bencher bencher(Bencher::Mode::measure);
  CompletedCase completed = run_guarded(descriptor, position, settings, [&] {
    descriptor.bench(bencher);
    return CaseOutcome::pass();
  });
  // A benchmark with any other verdict keeps it. One that passed without calling `iter` has no
  // samples and gets figures of 0.
  if (std::holds_alternative<Passed>(completed.verdict)) {
    completed.verdict = Measured{bencher.samples().value_or(BenchSamples{})};
  }
  return completed;
}

}  // namespace runner

#include "runner/exec/run_loop.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>  // std::abort
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string_view>
#include <system_error>
#include <vector>

#include "runner/check.hpp"  // os_error_text
#include "runner/cli/selection.hpp"
#include "runner/cli/shuffle.hpp"
#include "runner/exec/backtrace.hpp"
#include "runner/exec/capture.hpp"
#include "runner/exec/case_call.hpp"
#include "runner/exec/case_cancellation.hpp"
#include "runner/exec/crash_report.hpp"
#include "runner/exec/fatal_hook.hpp"
#include "runner/exec/forced_unwind.hpp"
#include "runner/exec/result_channel.hpp"
#include "runner/exec/thread_stack.hpp"
#include "runner/report/number_text.hpp"
#include "runner/report/run_tally.hpp"
#include "runner/report/slow_case_warnings.hpp"

namespace runner {
namespace {

using Clock = std::chrono::steady_clock;
using ResultChannel = Channel<CompletedCase>;

// How often a runner thread waiting for results looks whether the run was
// interrupted: a signal handler cannot wake a condition variable.
constexpr std::chrono::milliseconds kInterruptPoll{50};

std::optional<std::uint64_t> shuffle_seed(const RunOptions& options) {
  if (options.shuffle_seed) return options.shuffle_seed;
  if (!options.shuffle) return std::nullopt;
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  if (since_epoch.count() < 0) throw RunStop("Failed to get system time");
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count());
}

// The outputs and notes of a case's failed attempts, taken over.
std::vector<ReportedAttempt> take_attempts(std::vector<CompletedCase>& attempts) {
  std::vector<ReportedAttempt> reported;
  for (CompletedCase& attempt : attempts) {
    const auto* noted = std::get_if<FailedWithNote>(&attempt.verdict);
    reported.push_back({std::move(attempt.output), noted != nullptr ? noted->note : ""});
  }
  return reported;
}

// Takes the case's output over: it may be a whole flooded stream. A passed
// case's output is kept only when a report will show it. A flaky case's
// failed attempts are kept for the section that names flaky cases, a failed
// case's with its failure.
void add_to_tally(RunTally& tally, CompletedCase&& completed, bool show_output) {
  ReportedCase reported{completed.descriptor, std::move(completed.output)};
  if (completed.is_flaky()) {
    ++tally.flaky;
    tally.flaky_cases.push_back(
        {completed.descriptor, std::string(), {}, take_attempts(completed.earlier_attempts)});
  } else {
    reported.earlier_attempts = take_attempts(completed.earlier_attempts);
  }
  std::visit(
      [&](const auto& verdict) {
        using V = std::decay_t<decltype(verdict)>;
        if constexpr (std::is_same_v<V, Passed>) {
          ++tally.passed;
          if (!show_output) reported.output = std::string();  // frees it
          tally.successes.push_back(std::move(reported));
        } else if constexpr (std::is_same_v<V, Failed>) {
          ++tally.failed;
          tally.failures.push_back(std::move(reported));
        } else if constexpr (std::is_same_v<V, FailedWithNote>) {
          ++tally.failed;
          reported.note = verdict.note;
          tally.failures.push_back(std::move(reported));
        } else if constexpr (std::is_same_v<V, Ignored>) {
          ++tally.ignored;
          tally.ignored_cases.push_back(std::move(reported));
        } else if constexpr (std::is_same_v<V, Measured>) {
          ++tally.measured;
        } else {
          static_assert(std::is_same_v<V, FailedTimeLimit>);
          ++tally.failed;
          tally.time_limit_failures.push_back(std::move(reported));
        }
      },
      completed.verdict);
}

// What the run loop shares with a running case that has a deadline: its
// own cancellation and the buffer its output goes into, both read when it
// hangs. Held by the case's thread too, so it outlives an abandoned case.
struct CaseWatch {
  CaseCancellation cancellation;
  CaptureBuffer output;
};

// A running case with a deadline.
struct WatchedCase {
  Clock::time_point started;
  Clock::time_point deadline;
  bool at_run_deadline = false;  // the run's deadline, not the case's own, comes first
  std::shared_ptr<CaseWatch> watch;
};

std::optional<Clock::time_point> earliest(std::optional<Clock::time_point> a,
                                          std::optional<Clock::time_point> b) {
  if (!a) return b;
  if (!b) return a;
  return std::min(*a, *b);
}

// One run of the selected cases; lives on the runner thread.
class RunLoop {
 public:
  RunLoop(const RunOptions& options, std::span<const CaseDescriptor> registry,
          ReportFormatter& formatter, ResultLog* log, const CaseRunSettings& settings)
      : options_(options), formatter_(formatter), log_(log), settings_(settings) {
    select(registry);
  }

  CaseRunResult run() {
    const auto start = Clock::now();
    const std::optional<std::uint64_t> seed = shuffle_seed(options_);
    const std::size_t total = entries_.size();
    if (settings_.deadlines.whole_run) run_deadline_ = start + *settings_.deadlines.whole_run;
    if (settings_.deadlines.any()) prepare_stack_sampling();
    // The pretty report of one case at a time shows the case under way.
    const CrashCompletion crash_completion(
        options_.format == ReportFormat::json || options_.format == ReportFormat::junit,
        !(options_.format == ReportFormat::pretty && settings_.worker_count == 1));
    bool stopped = false;
    try {
      formatter_.on_run_start(total, seed);
      tally_.total = total;
      tally_.retries = settings_.retries;
      tally_.flaky_fails = settings_.flaky_fails;
      if (seed) shuffle(*seed);
      stopped = settings_.worker_count > 1 ? run_several() : run_one_at_a_time();
      if (!stopped && !interrupted()) stopped = run_benchmarks();
    } catch (const std::system_error&) {
      // The report cannot be written: end the run as an interrupted one,
      // then let the I/O error stop the process.
      settings_.cancellation->cancel();
      cancel_watched_cases();
      let_running_cases_end();
      throw;
    }
    if (CrashCompletion::pending()) complete_after_crash();
    if (interrupted()) {
      cancel_watched_cases();
      CaseRunResult result;
      result.interrupted = true;
      const std::vector<const CaseDescriptor*> cases = still_running();
      for (const CaseDescriptor* descriptor : cases) {
        result.still_running.emplace_back(descriptor->name);
      }
      // Before the wait: a driver may kill the run before the cases end.
      formatter_.on_run_interrupted(tally_, cases);
      result.threads_left_running = !let_running_cases_end() || !abandoned_.empty();
      return result;
    }
    tally_.duration = Clock::now() - start;
    check_counts();
    CaseRunResult result;
    result.every_case_ran = !stopped && tally_.filtered_out == 0 && tally_.ignored == 0 &&
                            tally_.passed + tally_.failed + tally_.measured == tally_.total;
    result.failed_cases = failed_case_names();
    for (auto& [position, thread] : running_) {
      if (!thread) continue;
      thread->detach();
      result.threads_left_running = true;
    }
    result.succeeded = formatter_.on_run_finish(tally_);
    // The reports are whole; hung cases that were cancelled get a moment to
    // release what they hold (a child process, a sandbox).
    let_hung_cases_end();
    if (!abandoned_.empty()) result.threads_left_running = true;
    return result;
  }

 private:
  // The selection in position order: cases first, then benchmark entries
  // (only in benchmark mode; otherwise they run as plain cases).
  void select(std::span<const CaseDescriptor> registry) {
    const std::vector<CaseDescriptor> selected = select_cases(options_, registry);
    tally_.filtered_out = registry.size() - selected.size();
    entries_.reserve(selected.size());
    case_order_.reserve(selected.size());
    for (const CaseDescriptor& d : selected) {
      if (!(options_.run_benchmarks && d.is_benchmark())) entries_.push_back(d);
    }
    case_count_ = entries_.size();
    for (const CaseDescriptor& d : selected) {
      if (options_.run_benchmarks && d.is_benchmark()) entries_.push_back(d);
    }
    for (std::size_t i = 0; i < case_count_; ++i) case_order_.push_back(i);
  }

  void shuffle(std::uint64_t seed) {
    std::vector<std::string_view> names;
    for (std::size_t position : case_order_) names.push_back(entries_[position].name);
    const std::vector<std::size_t> order = shuffled_order(names, seed);
    std::vector<std::size_t> shuffled;
    for (std::size_t index : order) shuffled.push_back(case_order_[index]);
    case_order_ = std::move(shuffled);
  }

  bool interrupted() const { return settings_.cancellation->cancelled(); }
  // Interrupted, or a case crashed and the reports are to be completed.
  bool cut_short() const { return interrupted() || CrashCompletion::pending(); }

  // A case crashed: its thread waits for the reports to be completed before
  // the process ends by the crash. Names its stack on standard error (the
  // dying thread named the case and the cause), reports it failed with the
  // cases still running interrupted, and lets the process end.
  [[noreturn]] void complete_after_crash() {
    const CaseCrash crash = CrashCompletion::crash();
    const std::string stack = stack_text(crash.frames);
    if (CrashCompletion::names_on_stderr()) detail::write_to_standard_error(stack);
    std::optional<std::size_t> crashed;
    std::vector<const CaseDescriptor*> others;
    for (const auto& [position, thread] : running_) {
      const CaseDescriptor& descriptor = entries_[position];
      if (!crashed && descriptor.name == crash.case_name) {
        crashed = position;
      } else if (!descriptor.ignore && options_.run_cases) {
        others.push_back(&descriptor);
      }
    }
    if (crashed) {
      const std::string note = "crashed: " + crash.cause;
      CompletedCase completed{
          *crashed, &entries_[*crashed], FailedWithNote{note}, std::nullopt,
          crash.output + "\ncase '" + crash.case_name + "' " + note + "; its stack:\n" + stack};
      try {
        formatter_.on_run_crashed(tally_, completed, others);
      } catch (const std::exception&) {
        // A report that cannot be written is left unfinished; the process
        // ends by the crash all the same.
      }
    }
    CrashCompletion::finish();
  }

  // The cases started and not reported (ignored ones aside), by position:
  // those still running, and those whose result came after the
  // interruption (a case ends quickly once its tool is cancelled).
  std::vector<const CaseDescriptor*> still_running() const {
    std::set<std::size_t> positions(cut_short_.begin(), cut_short_.end());
    for (const auto& [position, thread] : running_) positions.insert(position);
    std::vector<const CaseDescriptor*> cases;
    for (std::size_t position : positions) {
      const CaseDescriptor& descriptor = entries_[position];
      if (!descriptor.ignore && options_.run_cases) cases.push_back(&descriptor);
    }
    return cases;
  }

  // Waits for the next result until `deadline` (none: however long it
  // takes), looking every `kInterruptPoll` whether the run was interrupted;
  // empty when it was, or when the deadline passed first.
  std::optional<CompletedCase> receive(std::optional<Clock::time_point> deadline) {
    for (;;) {
      if (cut_short()) return std::nullopt;
      const auto slice_end = Clock::now() + kInterruptPoll;
      const auto until = deadline ? std::min(*deadline, slice_end) : slice_end;
      if (auto received = channel_->receive_until(until)) {
        // A hung case that returned after all: it was reported already.
        if (abandoned_.erase(received->position) != 0) continue;
        return received;
      }
      if (deadline && Clock::now() >= *deadline) return std::nullopt;
    }
  }

  // After an interruption: waits a bounded time for the running cases to
  // end (they release what they hold on their way), dropping their results.
  // True when all of them ended.
  bool let_running_cases_end() {
    const auto give_up = Clock::now() + settings_.interrupted_case_wait;
    while (!running_.empty()) {
      std::optional<CompletedCase> completed = channel_->receive_until(give_up);
      if (!completed) break;
      drop(*completed);
    }
    bool all_ended = true;
    for (auto& [position, thread] : running_) {
      if (!thread) continue;
      thread->detach();
      all_ended = false;
    }
    running_.clear();
    return all_ended;
  }

  // Joins the thread of a case whose result comes after the interruption;
  // the result is not reported.
  void drop(const CompletedCase& completed) {
    watched_.erase(completed.position);
    const auto found = running_.find(completed.position);
    if (found == running_.end()) return;
    if (found->second) found->second->join();
    running_.erase(found);
  }

  // Reports a result, or drops it when it arrived after an interruption;
  // true when the running of cases ends here.
  bool finish_or_drop(CompletedCase completed) {
    if (!interrupted()) return finish_case(std::move(completed));
    cut_short_.push_back(completed.position);
    drop(completed);
    return false;
  }

  bool run_one_at_a_time() {
    for (std::size_t position : case_order_) {
      if (interrupted()) return false;
      if (run_deadline_passed_) return true;
      start_case(position);
      // A failed attempt may run again: the case ends when it is reported.
      while (running_.contains(position)) {
        std::optional<CompletedCase> completed = receive(next_case_deadline());
        if (!completed && !interrupted()) completed = take_overdue(Clock::now());
        if (!completed || finish_or_drop(std::move(*completed))) return !interrupted();
      }
    }
    return run_deadline_passed_;
  }

  bool run_several() {
    SlowCaseWarnings timeouts(settings_.warn_after);
    std::size_t next = 0;
    while ((next < case_order_.size() && !run_deadline_passed_) || !running_.empty()) {
      while (running_.size() < settings_.worker_count && next < case_order_.size() &&
             !interrupted() && !run_deadline_passed_) {
        const std::size_t position = case_order_[next++];
        start_case(position);
        timeouts.case_started(position, Clock::now());
      }
      std::optional<CompletedCase> completed = wait_for_result(timeouts);
      if (!completed || finish_or_drop(std::move(*completed))) return !interrupted();
    }
    return run_deadline_passed_;
  }

  // Waits for the next result, announcing every running case whose warning
  // deadline passed meanwhile; a case past its own deadline comes back as
  // hung. Empty when the run was interrupted.
  std::optional<CompletedCase> wait_for_result(SlowCaseWarnings& timeouts) {
    for (;;) {
      std::optional<CompletedCase> received =
          receive(earliest(timeouts.next_deadline(), next_case_deadline()));
      if (!received && cut_short()) return std::nullopt;
      if (!received) {
        if (std::optional<CompletedCase> hung = take_overdue(Clock::now())) return hung;
      }
      const auto still_running = [&](std::size_t position) {
        return running_.contains(position) && !(received && received->position == position);
      };
      for (std::size_t position : timeouts.take_expired(Clock::now(), still_running)) {
        formatter_.on_case_timeout(entries_[position]);
      }
      if (received) return received;
    }
  }

  // Announces the case and starts it; its result arrives on the channel.
  void start_case(std::size_t position) {
    const CaseDescriptor& descriptor = entries_[position];
    formatter_.on_case_start(descriptor);
    if (descriptor.ignore || !options_.run_cases) {
      running_.emplace(position, std::nullopt);
      channel_->send(CompletedCase{position, &descriptor, Ignored{}, std::nullopt, {}});
      return;
    }
    start_attempt(position);
  }

  // Starts the next attempt of the case at `position` on a thread of its own.
  void start_attempt(std::size_t position) {
    const CaseDescriptor& descriptor = entries_[position];
    CaseCallSettings call = call_settings();
    const auto earlier = failed_attempts_.find(position);
    if (earlier != failed_attempts_.end()) call.attempt = earlier->second.size() + 1;
    std::shared_ptr<CaseWatch> watch;
    if (settings_.deadlines.any()) watch = std::make_shared<CaseWatch>();
    if (watch) {
      call.buffer = &watch->output;
      call.cancellation = &watch->cancellation;
    }
    // The thread gets copies of all it uses: with fail fast it may outlive
    // this run.
    auto body = [channel = channel_, copy = descriptor, position, call, watch] {
      try {
        channel->send(call_case(copy, position, call));
      } catch (ForcedUnwind&) {
        channel->send(CompletedCase{position, nullptr, Failed{}, std::nullopt, {}});
        throw;
      }
    };
    std::error_code error;
    CaseThread thread = CaseThread::spawn(descriptor.name, settings_.stack_size, body, error,
                                          settings_.create_thread);
    if (!error) {
      running_.emplace(position, std::move(thread));
      if (watch) watch_case(position, std::move(watch));
      return;
    }
    if (!refused_at_thread_limit(error)) {
      throw RunStop("failed to spawn thread to run test: " + os_error_text(error));
    }
    // At the thread limit: run it here instead.
    running_.emplace(position, std::nullopt);
    body();
  }

  // Joins the case's thread and reports the result; true when fail fast
  // ends the run here.
  bool finish_case(CompletedCase completed) {
    watched_.erase(completed.position);
    const auto found = running_.find(completed.position);
    std::optional<CaseThread> thread = std::move(found->second);
    running_.erase(found);
    completed.descriptor = &entries_[completed.position];
    if (thread && thread->join() && std::holds_alternative<Passed>(completed.verdict)) {
      completed.verdict = FailedWithNote{"panicked after reporting success"};
    }
    std::vector<CompletedCase>& earlier = failed_attempts_[completed.position];
    if (may_run_again(completed) && earlier.size() < settings_.retries) {
      // Runs again; the failed attempt is reported with the case's last.
      const std::size_t position = completed.position;
      earlier.push_back(std::move(completed));
      start_attempt(position);
      return false;
    }
    if (std::holds_alternative<Ignored>(completed.verdict) && !earlier.empty()) {
      // A case that skipped itself after failing does not hide the failure:
      // its last failed attempt is its result.
      completed = std::move(earlier.back());
      earlier.pop_back();
    }
    completed.earlier_attempts = std::move(earlier);
    failed_attempts_.erase(completed.position);
    return report(std::move(completed));
  }

  // A case that failed by itself runs again; one reported hung does not,
  // nor does any once the run's deadline passed.
  bool may_run_again(const CompletedCase& completed) const {
    return is_failure(completed.verdict) && !abandoned_.contains(completed.position) &&
           !run_deadline_passed_ && !cut_short();
  }

  // Gives a started case its deadline: its own, or the run's when that
  // comes first.
  void watch_case(std::size_t position, std::shared_ptr<CaseWatch> watch) {
    WatchedCase watched{Clock::now(), Clock::time_point::max(), false, std::move(watch)};
    if (settings_.deadlines.per_case) {
      watched.deadline = watched.started + *settings_.deadlines.per_case;
    }
    if (run_deadline_ && *run_deadline_ < watched.deadline) {
      watched.deadline = *run_deadline_;
      watched.at_run_deadline = true;
    }
    watched_.emplace(position, std::move(watched));
  }

  std::optional<Clock::time_point> next_case_deadline() const {
    std::optional<Clock::time_point> next;
    for (const auto& [position, watched] : watched_) {
      if (running_.contains(position)) next = earliest(next, watched.deadline);
    }
    return next;
  }

  // The first running case whose deadline passed by `now`, reported hung:
  // failed with a note naming the limit, its output so far and its
  // thread's stack. Its thread is left to itself and its cancellation
  // requested; a result it sends later is dropped.
  std::optional<CompletedCase> take_overdue(Clock::time_point now) {
    for (auto it = watched_.begin(); it != watched_.end(); ++it) {
      const auto found = running_.find(it->first);
      if (found == running_.end() || it->second.deadline > now) continue;
      const WatchedCase watched = std::move(it->second);
      const std::size_t position = it->first;
      watched_.erase(it);
      std::vector<void*> frames;
      if (found->second) {
        frames = sample_stack(found->second->native_handle());
        found->second->detach();
        found->second.reset();
      }
      watched.watch->cancellation.cancel();
      abandoned_.insert(position);
      if (watched.at_run_deadline) run_deadline_passed_ = true;
      return hung_case(position, watched, frames, now);
    }
    return std::nullopt;
  }

  CompletedCase hung_case(std::size_t position, const WatchedCase& watched,
                          const std::vector<void*>& frames, Clock::time_point now) const {
    const CaseDescriptor& descriptor = entries_[position];
    std::string note = "timed out: still running ";
    if (watched.at_run_deadline) {
      note += "at the run's deadline, " + plain_seconds(*settings_.deadlines.whole_run) +
              " s after it started";
      if (settings_.deadlines.driver_limit) {
        note += " (TEST_TIMEOUT is " + plain_seconds(*settings_.deadlines.driver_limit) + " s)";
      }
    } else {
      note += "after " + plain_seconds(*settings_.deadlines.per_case) + " s (" +
              std::string(kCaseTimeoutSetting.name) + ")";
    }
    std::string output = watched.watch->output.contents();
    output += "\ncase '" + std::string(descriptor.name) + "' " + note;
    if (frames.empty()) {
      output += "; its thread's stack could not be taken\n";
    } else {
      output += "; its thread's stack at that moment:\n" + stack_text(frames);
    }
    CompletedCase completed{position, &descriptor, FailedWithNote{std::move(note)}, std::nullopt,
                            std::move(output)};
    if (options_.time_limits) completed.duration = now - watched.started;
    return completed;
  }

  // Cancels every running case that has a cancellation of its own, as the
  // run's is cancelled.
  void cancel_watched_cases() {
    for (auto& [position, watched] : watched_) watched.watch->cancellation.cancel();
  }

  // Waits up to the grace for hung cases to return, dropping their results.
  void let_hung_cases_end() {
    const auto give_up = Clock::now() + settings_.hung_case_grace;
    while (!abandoned_.empty()) {
      std::optional<CompletedCase> completed = channel_->receive_until(give_up);
      if (!completed) return;
      abandoned_.erase(completed->position);
    }
  }

  bool run_benchmarks() {
    for (std::size_t position = case_count_; position < entries_.size(); ++position) {
      if (interrupted()) return false;
      const CaseDescriptor& descriptor = entries_[position];
      formatter_.on_case_start(descriptor);
      CompletedCase completed;
      if (descriptor.ignore) {
        completed = CompletedCase{position, &descriptor, Ignored{}, std::nullopt, {}};
      } else {
        completed = call_bench(descriptor, position, call_settings());
      }
      if (report(std::move(completed))) return true;
    }
    return false;
  }

  CaseCallSettings call_settings() const {
    return {.capture = settings_.capture,
            .time_limits = options_.time_limits,
            .keep_failure_message = settings_.keep_failure_messages};
  }

  // A case that skipped itself while it ran is reported as an ignored one:
  // its descriptor takes the reason as its ignore message, which every
  // report and the log show.
  void adopt_skip_reason(CompletedCase& completed) {
    auto* ignored = std::get_if<Ignored>(&completed.verdict);
    if (ignored == nullptr || !ignored->skipped_at_run_time) return;
    CaseDescriptor& descriptor = entries_[completed.position];
    descriptor.ignore = true;
    descriptor.ignore_message = nullptr;
    if (!ignored->skipped_at_run_time->empty()) {
      descriptor.ignore_message = skip_reasons_.emplace_back(*ignored->skipped_at_run_time).c_str();
    }
    completed.descriptor = &descriptor;
  }

  // Log line, report, tally, in that order; true when fail fast stops here.
  bool report(CompletedCase&& completed) {
    adopt_skip_reason(completed);
    if (log_ != nullptr) log_->write_result(completed);
    formatter_.on_case_result(completed, tally_);
    const bool stop = options_.fail_fast && is_failure(completed.verdict);
    add_to_tally(tally_, std::move(completed), options_.show_output);
    return stop;
  }

  std::vector<std::string> failed_case_names() const {
    std::vector<std::string> names;
    for (const std::vector<ReportedCase>* list : {&tally_.failures, &tally_.time_limit_failures}) {
      for (const ReportedCase& reported : *list) names.emplace_back(reported.descriptor->name);
    }
    return names;
  }

  void check_counts() const {
    // Fail fast and the run's deadline leave cases unreported on purpose.
    if (options_.fail_fast || run_deadline_passed_) return;
    if (tally_.passed + tally_.failed + tally_.ignored + tally_.measured != tally_.total) {
      std::fputs("runner: a case was lost or counted twice\n", stderr);
      std::abort();
    }
  }

  const RunOptions& options_;
  ReportFormatter& formatter_;
  ResultLog* log_;
  CaseRunSettings settings_;
  RunTally tally_;
  std::vector<CaseDescriptor> entries_;  // indexed by position id
  std::size_t case_count_ = 0;           // entries before the benchmark entries
  std::vector<std::size_t> case_order_;  // positions of the cases in start order
  std::map<std::size_t, std::optional<CaseThread>> running_;  // started, not reported
  std::vector<std::size_t> cut_short_;  // results dropped, as they came after the interruption
  std::map<std::size_t, WatchedCase> watched_;  // running cases with a deadline
  std::set<std::size_t> abandoned_;             // reported hung; their results have not come
  std::optional<Clock::time_point> run_deadline_;
  bool run_deadline_passed_ = false;
  // The reasons of the cases that skipped themselves; their descriptors
  // point into it, so its strings never move.
  std::deque<std::string> skip_reasons_;
  // The failed attempts of the cases that run again, by position.
  std::map<std::size_t, std::vector<CompletedCase>> failed_attempts_;
  std::shared_ptr<ResultChannel> channel_ = std::make_shared<ResultChannel>();
};

}  // namespace

CaseRunResult run_cases(const RunOptions& options, std::span<const CaseDescriptor> registry,
                        ReportFormatter& formatter, ResultLog* log,
                        const CaseRunSettings& settings) {
  return RunLoop(options, registry, formatter, log, settings).run();
}

}  // namespace runner

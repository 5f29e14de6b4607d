#include "runner/exec/run_loop.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>  // std::abort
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
#include "runner/exec/case_call.hpp"
#include "runner/exec/forced_unwind.hpp"
#include "runner/exec/result_channel.hpp"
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

// Takes the case's output over: it may be a whole flooded stream. A passed
// case's output is kept only when a report will show it.
void add_to_tally(RunTally& tally, CompletedCase&& completed, bool show_output) {
  ReportedCase reported{completed.descriptor, std::move(completed.output)};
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
    bool stopped = false;
    try {
      formatter_.on_run_start(total, seed);
      tally_.total = total;
      if (seed) shuffle(*seed);
      stopped = settings_.worker_count > 1 ? run_several() : run_one_at_a_time();
      if (!stopped && !interrupted()) stopped = run_benchmarks();
    } catch (const std::system_error&) {
      // The report cannot be written: end the run as an interrupted one,
      // then let the I/O error stop the process.
      settings_.cancellation->cancel();
      let_running_cases_end();
      throw;
    }
    if (interrupted()) {
      CaseRunResult result;
      result.interrupted = true;
      const std::vector<const CaseDescriptor*> cases = still_running();
      for (const CaseDescriptor* descriptor : cases) {
        result.still_running.emplace_back(descriptor->name);
      }
      // Before the wait: a driver may kill the run before the cases end.
      formatter_.on_run_interrupted(tally_, cases);
      result.threads_left_running = !let_running_cases_end();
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
      if (interrupted()) return std::nullopt;
      const auto slice_end = Clock::now() + kInterruptPoll;
      const auto until = deadline ? std::min(*deadline, slice_end) : slice_end;
      if (auto received = channel_->receive_until(until)) return received;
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
      start_case(position);
      std::optional<CompletedCase> completed = receive(std::nullopt);
      if (!completed || finish_or_drop(std::move(*completed))) return !interrupted();
    }
    return false;
  }

  bool run_several() {
    SlowCaseWarnings timeouts(settings_.warn_after);
    std::size_t next = 0;
    while (next < case_order_.size() || !running_.empty()) {
      while (running_.size() < settings_.worker_count && next < case_order_.size() &&
             !interrupted()) {
        const std::size_t position = case_order_[next++];
        start_case(position);
        timeouts.case_started(position, Clock::now());
      }
      std::optional<CompletedCase> completed = wait_for_result(timeouts);
      if (!completed || finish_or_drop(std::move(*completed))) return !interrupted();
    }
    return false;
  }

  // Waits for the next result, announcing every running case whose warning
  // deadline passed meanwhile; empty when the run was interrupted.
  std::optional<CompletedCase> wait_for_result(SlowCaseWarnings& timeouts) {
    for (;;) {
      std::optional<CompletedCase> received = receive(timeouts.next_deadline());
      if (!received && interrupted()) return std::nullopt;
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
    // The thread gets copies of all it uses: with fail fast it may outlive
    // this run.
    auto body = [channel = channel_, copy = descriptor, position, call = call_settings()] {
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
    const auto found = running_.find(completed.position);
    std::optional<CaseThread> thread = std::move(found->second);
    running_.erase(found);
    completed.descriptor = &entries_[completed.position];
    if (thread && thread->join() && std::holds_alternative<Passed>(completed.verdict)) {
      completed.verdict = FailedWithNote{"panicked after reporting success"};
    }
    return report(std::move(completed));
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

  // Log line, report, tally, in that order; true when fail fast stops here.
  bool report(CompletedCase&& completed) {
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
    if (options_.fail_fast) return;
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
  std::shared_ptr<ResultChannel> channel_ = std::make_shared<ResultChannel>();
};

}  // namespace

CaseRunResult run_cases(const RunOptions& options, std::span<const CaseDescriptor> registry,
                        ReportFormatter& formatter, ResultLog* log,
                        const CaseRunSettings& settings) {
  return RunLoop(options, registry, formatter, log, settings).run();
}

}  // namespace runner

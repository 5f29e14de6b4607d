#pragma once
/// How many cases run at once when the command line does not say; the run
/// loop starts at most that many case threads.

#include <cstddef>
#include <string>
#include <variant>

#include "runner/settings.hpp"

namespace runner {

/// A worker-count setting that is no whole number of at least 1, with the
/// message that stops the run.
struct WorkerCountError {
  std::string message;
};

/// The worker count from the worker-count setting and the processor count
/// (0 when unknown): the setting when present, which must then be a whole
/// number of at least 1, else the processor count, else 1.
std::variant<std::size_t, WorkerCountError> worker_count_from(const EnvSetting& setting,
                                                              std::size_t processors);

/// The same, the setting read from `settings` and the processor count from
/// the machine.
std::variant<std::size_t, WorkerCountError> default_worker_count(const Settings& settings);

}  // namespace runner

/*
 * Settles the worker count from text and a processor count, both passed in, so the rules can be
 * tested without the real environment or machine. A present setting that fails to parse is an
 * error and does not fall back to the processor count.
 */
#include "runner/cli/parallelism.hpp"

#include <charconv>
#include <thread>

namespace runner {

std::variant<std::size_t, WorkerCountError> worker_count_from(const EnvSetting& setting,
                                                              std::size_t processors) {
  if (setting.state == EnvSetting::State::absent) return processors == 0 ? 1 : processors;
  if (setting.is_present()) {
    const char* first = setting.value.data();
    const char* last = first + setting.value.size();
    if (first != last && *first == '+') ++first;  // "+4" is a whole number too
    std::size_t count = 0;
    // For an unsigned type `from_chars` accepts no minus sign, so "-1" fails; "3 " yields 3 but
    // leaves `end` before `last`.
    const auto [end, error] = std::from_chars(first, last, count);
    if (error == std::errc() && end == last && count >= 1) return count;
  }
  return WorkerCountError{std::string(kWorkerCountSetting.name) + " is `" + setting.value +
                          "`, should be a positive integer."};
}

std::variant<std::size_t, WorkerCountError> default_worker_count(const Settings& settings) {
  return worker_count_from(settings.read(kWorkerCountSetting), std::thread::hardware_concurrency());
}

}  // namespace runner

/*
 * Checks the worker count through `worker_count_from` alone, with the setting and processor count
 * given in each row, so the results do not depend on the machine. One table covers accepted
 * settings and the fallbacks, the other the refused values and their exact message.
 */
#include "runner/cli/parallelism.hpp"

#include <gtest/gtest.h>

namespace runner {
namespace {

EnvSetting present(std::string value) {
  return {EnvSetting::State::present, std::move(value)};
}

TEST(WorkerCount, SettingWinsWhenItIsAPositiveWholeNumber) {
  struct Row {
    EnvSetting setting;
    std::size_t processors;
    std::size_t expected;
  };
  const Row rows[] = {
      {present("3"), 8, 3},  {present("1"), 8, 1},
      {present("+4"), 8, 4}, {EnvSetting{}, 8, 8},  // absent: the processors
      {EnvSetting{}, 0, 1},                         // processor count unknown
  };
  for (const Row& row : rows) {
    const auto count = worker_count_from(row.setting, row.processors);
    ASSERT_TRUE(std::holds_alternative<std::size_t>(count)) << row.setting.value;
    EXPECT_EQ(std::get<std::size_t>(count), row.expected) << row.setting.value;
  }
}

TEST(WorkerCount, AnyOtherSettingStopsWithItsValueQuoted) {
  // These fail at different steps: "0" parses but is below 1, "" has no digits, the long number
  // overflows `std::size_t`, and the `not_unicode` row is never parsed.
  const EnvSetting rows[] = {
      present("0"),
      present("-1"),
      present("two"),
      present(""),
      present("3 "),
      present("99999999999999999999999"),
      {EnvSetting::State::not_unicode, "\xff"},
  };
  for (const EnvSetting& setting : rows) {
    const auto count = worker_count_from(setting, 4);
    ASSERT_TRUE(std::holds_alternative<WorkerCountError>(count)) << setting.value;
    EXPECT_EQ(std::get<WorkerCountError>(count).message,
              "RUNNER_THREADS is `" + setting.value + "`, should be a positive integer.");
  }
}

}  // namespace
}  // namespace runner

// `pulse-wait`: the pause between two pulses of a live agent.
#include <charconv>  // std::from_chars
#include <chrono>
#include <thread>

#include "lark/commands.hpp"

namespace lark {
namespace {

constexpr long long kMinimumPeriodSeconds = 60;

}  // namespace

int pulse_wait_command(const CommandContext& context, const Operands& operands) {
  int exit_code = kExitSuccess;
  if (!expect_operands(context, "pulse-wait", operands, {"<SECONDS>"}, exit_code)) return exit_code;
  const std::string& text = operands[0];
  long long seconds = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, seconds);
  const bool digits_only =
      !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
  if (digits_only && error == std::errc::result_out_of_range) {
    context.err << "pulse period too long: " << text << " seconds\n";
    return kExitFailure;
  }
  // Signs, fractions and words are no period either; the message gives the rule.
  if (!digits_only || error != std::errc{} || stop != end || seconds < kMinimumPeriodSeconds) {
    context.err << "Minimum pulse period is " << kMinimumPeriodSeconds << " seconds\n";
    return kExitFailure;
  }
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  return kExitSuccess;
}

}  // namespace lark

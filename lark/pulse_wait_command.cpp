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
  if (auto refused = refuse_operands(context, "pulse-wait", operands, {"<SECONDS>"}))
    return *refused;
  const std::string& text = operands[0];
  // Digits only: signs, fractions, exponents and blanks are no period.
  const bool digits_only =
      !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
  long long seconds = 0;
  if (digits_only) {
    const auto result = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (result.ec == std::errc::result_out_of_range) {
      context.err << "pulse period too long: " << text << " seconds\n";
      return kExitFailure;
    }
  }
  if (!digits_only || seconds < kMinimumPeriodSeconds) {
    context.err << "Minimum pulse period is " << kMinimumPeriodSeconds << " seconds\n";
    return kExitFailure;
  }
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  return kExitSuccess;
}

}  // namespace lark

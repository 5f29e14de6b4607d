#pragma once
/// The opt-in time limit for one run of the tool: GOLDEN_LIVE_TOOL_TIMEOUT.

#include <chrono>
#include <optional>
#include <string>
#include <variant>

#include "tests/golden_live/suite_settings.hpp"

namespace golden_live {

/// A limit as the setting gave it.
struct ToolTimeLimit {
  std::chrono::milliseconds limit;  // the seconds given, rounded up to a millisecond
  std::string seconds;              // the setting's text, for messages
};

/// A bad value of the setting: the whole line to print, "error: ...".
struct ToolTimeLimitError {
  std::string message;
};

/// Reads GOLDEN_LIVE_TOOL_TIMEOUT now: no limit when it is unset or empty;
/// a limit when it is a positive number of seconds of at most one million,
/// written as digits with an optional fraction ("2", "0.5"); an error for
/// anything else.
std::variant<std::optional<ToolTimeLimit>, ToolTimeLimitError> tool_time_limit();

/// The debug description of the error a run ended by `limit` fails with.
std::string timed_out_description(const ToolTimeLimit& limit);

}  // namespace golden_live

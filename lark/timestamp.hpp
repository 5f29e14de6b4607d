#pragma once
/// UTC timestamps as the registry and the live-instance records write them:
/// "YYYY-MM-DDTHH:MM:SSZ".

#include <ctime>
#include <optional>
#include <string_view>

namespace lark {

/// The moment `text` names, or nothing when it is not exactly of the form
/// "YYYY-MM-DDTHH:MM:SSZ" or names no real date and time (February 30th,
/// hour 24, ...).
std::optional<std::time_t> parse_utc_timestamp(std::string_view text);

}  // namespace lark

#pragma once
/// Agent ids name directories under the data home, so every id from outside
/// is checked here before it is joined onto a path.

#include <string_view>

namespace lark {

/// Whether `id` is an agent id: [A-Za-z0-9][A-Za-z0-9._-]{0,63}, and neither
/// "." nor "..". Such an id is one plain path component: no separator, no
/// climbing out of its directory, never empty.
bool is_valid_agent_id(std::string_view id);

}  // namespace lark

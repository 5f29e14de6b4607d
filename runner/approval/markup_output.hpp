#pragma once
/// What the markup fixture's passing case prints: everything that cannot stand
/// inside one CDATA section, line feeds, and what JSON and XML escape.

#include <string_view>

namespace runner::approval {

inline constexpr std::string_view kMarkupOutput =
    "ends a section ]]> and opens one <?xml version=\"1.0\"?>\n"
    "\n"
    "<![CDATA[ & \"quotes\" ]]]]> \\ tab\tend\n";

}  // namespace runner::approval

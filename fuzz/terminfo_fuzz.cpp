// Terminal descriptions are data from wherever TERM and TERMINFO point. Any
// bytes read as a compiled description, and any bytes expanded as a
// capability, end in a result or a refusal: never a crash, a hang or a
// sequence longer than the expansion bound.

#include <cstddef>
#include <cstdint>
#include <cstdlib>  // std::abort
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "runner/report/terminfo.hpp"
#include "runner/report/terminfo_expand.hpp"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

void require_bounded(const std::optional<std::string>& sequence) {
  require(!sequence || sequence->size() <= runner::kMaxExpansionSize);
}

// The description the bytes make, coloured as the report would colour it.
void check_description(std::string_view bytes) {
  const auto parsed = runner::parse_terminfo(bytes);
  const auto* description = std::get_if<runner::TerminalDescription>(&parsed);
  if (!description) {
    require(!std::get<runner::TerminfoError>(parsed).reason.empty());
    return;
  }
  // The runner asks for sequences only after checking that they expand;
  // asking for them anyway must be just as safe.
  const bool expands = runner::colors_expand(*description);
  for (const int color : {1, 2, 3, 6}) {
    const auto sequence = runner::foreground_sequence(*description, color);
    require_bounded(sequence);
    require(sequence || !expands || !description->max_colors || *description->max_colors <= color ||
            (!description->set_a_foreground && !description->set_foreground));
  }
  require_bounded(runner::reset_sequence(*description));
}

// The bytes as one capability, with the colour numbers and some parameters
// taken from the input itself.
void check_capability(std::string_view bytes) {
  int parameters[9] = {};
  for (std::size_t i = 0; i < 9 && i < bytes.size(); ++i) {
    parameters[i] = static_cast<signed char>(bytes[bytes.size() - 1 - i]);
  }
  require_bounded(runner::expand_capability(bytes, parameters));
  for (const int color : {0, 1, 2, 3, 6}) {
    const int one[] = {color};
    require_bounded(runner::expand_capability(bytes, one));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  check_description(bytes);
  check_capability(bytes);
  return 0;
}

#pragma once
/// Reading one environment variable as Unicode text.

#include <string>
#include <string_view>

namespace runner {

/// One environment variable as the runner sees it: absent, present but not
/// valid UTF-8, or present with a usable value.
struct EnvSetting {
  enum class State { absent, not_unicode, present };
  State state = State::absent;
  std::string value;  // the raw bytes; usable text only when `present`

  bool is_present() const { return state == State::present; }
};

/// Looks `name` up in the process environment.
EnvSetting env_setting(const char* name);

/// True when `bytes` is well-formed UTF-8 (no overlongs, no surrogates, at
/// most U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

}  // namespace runner

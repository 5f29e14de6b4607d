#pragma once
/// A fake `lark` for the suite's own tests: a shell script that keeps the
/// tool's contract for the ten command cases, with a prelude that can make it
/// misbehave on purpose.

#include <filesystem>
#include <string>
#include <string_view>

#include "tests/golden_live/testing_support.hpp"

namespace golden_live::test_support {

/// The contract-keeping body. It also refuses (exit 70) a run whose
/// environment, settings file or working directory is not what the suite
/// must give it, so a case passing against it proves those too.
inline constexpr std::string_view kFakeLarkBody = R"fake(
[ "$1" = live ] || { echo "expected live, got: $1" >&2; exit 70; }
shift
[ -n "$HOME" ] && [ "$USERPROFILE" = "$HOME" ] && [ "$QZT_HOME" = "$HOME/.qzt" ] ||
  { echo "bad environment: $HOME $USERPROFILE $QZT_HOME" >&2; exit 70; }
settings=$(cat "$HOME/.claude/settings.json") || exit 70
[ "$settings" = "{\"env\":{\"LARK\":\"$LARK_BINARY\",\"LIVE\":\"$LARK_BINARY live\"},\"hooks\":{}}" ] ||
  { echo "bad settings: $settings" >&2; exit 70; }
agents="$QZT_HOME/psyches/tracked/agents"
__PRELUDE__
case "$1" in
  list)
    printf '0 online live agents\n'
    printf 'No online live agents. Pass --all to include offline.\n' >&2 ;;
  list-psyches)
    printf 'No psyche agents.\n' >&2 ;;
  pulse-wait)
    printf 'Minimum pulse period is 60 seconds\n' >&2; exit 1 ;;
  context-save)
    mkdir -p "$agents/$2" && printf '%s\n' "$3" > "$agents/$2/live_context.md" ;;
  psyche-download)
    if [ -f "$agents/$2/live_context.md" ]; then cat "$agents/$2/live_context.md"
    else printf 'NO-CONTEXT:%s\n' "$2" >&2; exit 1; fi ;;
  clear-psyche)
    rm -f "$agents/$2/live_context.md" ;;
  fork)
    [ "$PWD" = "$HOME/repo" ] && [ -z "$(ls -A)" ] || { echo "not in an empty repo: $PWD" >&2; exit 70; }
    case "$2" in */*|.|..) printf 'INVALID_SRC:%s\n' "$2" >&2; exit 1 ;; esac
    printf 'NO_CONTEXT:%s\n' "$2" >&2; exit 1 ;;
  *)
    printf "error: unrecognized subcommand '%s'\n\nUsage: lark live <COMMAND>\n" "$1" >&2; exit 2 ;;
esac
)fake";

/// Writes the fake into `directory` as `lark`; `prelude` runs before the
/// subcommand is dispatched, with the subcommand in $1 and its operands after.
inline std::filesystem::path write_fake_lark(const std::filesystem::path& directory,
                                             std::string_view prelude = "") {
  std::string body(kFakeLarkBody);
  body.replace(body.find("__PRELUDE__"), 11, prelude);
  return write_script(directory, "lark", body);
}

}  // namespace golden_live::test_support

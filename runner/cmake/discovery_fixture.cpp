// Cases whose names CMake, CTest or the runner's own command line could take
// for syntax, for the runner_discover_tests tests. Every case passes; the
// rebuilt variant lacks one case, so a name registered before goes stale.

#include "runner/case.hpp"

RUNNER_NAMED_CASE(semicolon, "semi;colon") {}
RUNNER_NAMED_CASE(open_bracket, "[open bracket") {}
RUNNER_NAMED_CASE(bracket_close, "close]=]bracket]") {}
RUNNER_NAMED_CASE(comma, "comma,separated") {}
RUNNER_NAMED_CASE(quotes, "\"double\" and 'single' quotes") {}
RUNNER_NAMED_CASE(backslash, "back\\slash\\") {}
RUNNER_NAMED_CASE(dollar, "${dollar} $ENV{HOME} $<CONFIG>") {}
RUNNER_NAMED_CASE(hash, "# not a comment") {}
RUNNER_NAMED_CASE(leading_dash, "-leading dash") {}
RUNNER_NAMED_CASE(option_lookalike, "--list") {}
RUNNER_NAMED_CASE(module_path, "module::path::case") {}
RUNNER_NAMED_CASE(substring_of_module_path, "case") {}
RUNNER_NAMED_CASE(non_ascii, "naïve café ✓") {}

RUNNER_NAMED_CASE(ignored, "ignored;slow") {}
RUNNER_ATTRIBUTES(ignored, {.ignore = true, .ignore_message = "slow"});

#ifndef DISCOVERY_FIXTURE_REBUILT
RUNNER_NAMED_CASE(dropped, "dropped in the rebuild") {}
#endif

#pragma once
/// Update mode: with GOLDEN_LIVE_UPDATE=1 the golden cases accept what the
/// tool did. Each golden file that disagrees with the tool is rewritten
/// instead of failing its check, every other check still runs, and the run
/// ends by listing the files it rewrote, for review before they are
/// committed.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runner/check.hpp"
#include "tests/golden_live/tool_run.hpp"

namespace golden_live {

/// True when GOLDEN_LIVE_UPDATE is "1". Read at every call, as the suite
/// never changes its own environment.
bool golden_update_requested();

/// For the suite's entry, before any case runs. Ends the process with status
/// 101 and a message on standard error when GOLDEN_LIVE_UPDATE is neither
/// unset, empty, "0" nor "1", or when it is "1" and CI is "true": a CI job
/// must never bless the output it checks. Otherwise, in update mode, has the
/// rewritten files listed on standard error when the process exits, whether
/// the run passed or not.
void prepare_golden_update();

/// Update mode blesses only a run that ended with an exit code of its own:
/// when the tool was killed by a signal (its output may be cut short, and
/// its exit code reads -1) the case fails here, saying so, before any golden
/// file is rewritten. (A run ended by the time limit, or that could not
/// start, has already failed its case in `run_live`.)
void refuse_to_bless_a_broken_run(const RunResult& result,
                                  runner::SourceLocation where = runner::SourceLocation::current());

/// When the golden exit code of `key` is not `found`, or its file cannot be
/// read as one, rewrites `<key>.exitcode` with `found` and a line feed. -1,
/// the exit code of a run that has none, is never written: the case fails.
void update_golden_exit_code(std::string_view key, std::int32_t found,
                             runner::SourceLocation where = runner::SourceLocation::current());

/// When the golden standard output of `key` is not `found`, or cannot be
/// read, rewrites `<key>.stdout` with `found`.
void update_golden_stdout(std::string_view key, std::string_view found,
                          runner::SourceLocation where = runner::SourceLocation::current());

/// Before its first rewrite in a golden directory, a process in update mode
/// removes what an earlier one killed mid-rewrite left there: temporary
/// files of its own naming, "<key>.exitcode.tmp" or "<key>.stdout.tmp" and
/// six letters or digits (tests/golden_live/atomic_file.hpp).

/// The golden files rewritten so far by this process, as paths under the
/// golden root ("tests/golden/live/list_empty.stdout"), sorted.
std::vector<std::string> rewritten_golden_files();

}  // namespace golden_live

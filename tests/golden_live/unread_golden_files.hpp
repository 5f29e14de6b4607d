#pragma once
/// Golden files that no case reads, left behind when a case is renamed or
/// removed, would otherwise go unnoticed. The golden store notes every
/// golden file a case reads; after a run in which every case ran and no
/// golden case failed (one that failed may have stopped before its reads),
/// the suite names on standard error each file in the golden directory that
/// no case read. The exit status stays as it is; a partial run says
/// nothing.

#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace golden_live {

/// Notes that a case read, or looked for, the golden file `name`
/// ("list_empty.stdout"). Safe from any thread.
void note_golden_read(std::string_view name);

/// The names of the entries in `directory` that are not in `read`, sorted.
std::vector<std::string> unread_golden_files(const std::filesystem::path& directory,
                                             const std::set<std::string, std::less<>>& read);

/// For the suite's entry, before the run: has the unread golden files named
/// when the runner is done (runner/runner_main.hpp, `at_runner_end`).
void name_unread_golden_files_at_end();

}  // namespace golden_live

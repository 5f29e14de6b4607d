#pragma once
/// Which registered cases a run takes, and the listing mode.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runner/case.hpp"
#include "runner/cli/options.hpp"
#include "runner/report/report.hpp"

namespace runner {

class ResultLog;

/// Whether a filter or skip pattern matches a case name: with `exact` the
/// name must equal it, otherwise contain it (byte-wise, case-sensitive).
bool name_matches(std::string_view name, std::string_view pattern, bool exact);

/// When two or more cases of `registry` share a name, the error that stops
/// the run before any case: a line "error: two cases are named `NAME`: " +
/// both places (a case's source file and line; for a table's row, "row N of
/// the table at " + the table's) for each such name, in byte order of name.
std::optional<std::string> refuse_duplicate_names(std::span<const CaseDescriptor> registry);

/// The cases the options select, in registry order, with their `ignore`
/// flags adjusted to the ignored mode. With a shard part, only that part of
/// them: every case the filters keep falls in exactly one part.
std::vector<CaseDescriptor> select_cases(const RunOptions& options,
                                         std::span<const CaseDescriptor> registry);

/// Writes the listing of the selected cases through `formatter`, and a line
/// per case to `log` when there is one. Throws `std::system_error` on an I/O error.
void list_cases(const RunOptions& options, std::span<const CaseDescriptor> registry,
                ReportFormatter& formatter, ResultLog* log);

/// Lists as above, first creating or truncating the log named by
/// `options.logfile` when there is one.
void list_cases(const RunOptions& options, std::span<const CaseDescriptor> registry,
                ReportFormatter& formatter);

}  // namespace runner

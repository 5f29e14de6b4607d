#pragma once
/// What a golden comparison that fails leaves for the people who look at
/// it: in the case's own output, just above its failure, why it failed and
/// how to accept what the tool did; and with GOLDEN_LIVE_PENDING_DIR, what
/// the tool did, under the golden file's own name in that directory, so that
/// a difference seen only in CI can be taken home (a CI job may not rewrite
/// its golden files: golden_update.hpp). The golden tree itself is never
/// written here.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/golden_live/tool_run.hpp"

namespace golden_live {

/// How a golden file stands against what the tool did.
enum class GoldenMismatch {
  missing,    // there is no such file
  crlf_only,  // it differs only by a CR before each LF, as a converting checkout writes it
  differs,    // anything else
};

/// `golden` with every CR that stands just before an LF removed.
std::string without_cr_before_lf(std::string_view golden);

/// For the suite's entry, before any case runs. With GOLDEN_LIVE_PENDING_DIR
/// set, makes the directory when missing and checks that files can be made
/// in it and that it lies outside the golden directory; otherwise ends the
/// process with status 101 and an error line. Then has the files it
/// receives listed on standard error when the runner is done.
void prepare_pending_dir();

/// Says in the case's output why the golden file `name` ("list_empty.stdout")
/// disagrees with what the tool did and how to accept it, and with a pending
/// directory writes `found` (what an update would write) there as `name`,
/// unless a file of that name holds other bytes already: that one, from
/// another run, is kept, and the output says so. Nothing for a run killed
/// by a signal, which an update would not accept either.
void review_golden_difference(const RunResult& result, std::string_view name,
                              std::string_view found, GoldenMismatch mismatch);

/// The files this process wrote to the pending directory, and those it
/// found there with other bytes, as paths, sorted.
struct PendingFiles {
  std::vector<std::string> written;
  std::vector<std::string> kept;
};
PendingFiles pending_files();

}  // namespace golden_live

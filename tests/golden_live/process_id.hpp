#pragma once
/// The suite's own process id, which the all-online pick-spec case writes
/// into a live-instance record. The system calls are in process_id_posix.cpp
/// and process_id_win32.cpp.

namespace golden_live {

/// The id of the running process.
long current_process_id();

}  // namespace golden_live

#pragma once
/// How the process's standard streams are set up for the report.

namespace runner {

/// Standard output and error carry the report's bytes unchanged: on Windows
/// they leave the C library's text mode, which would write "\r\n" for each
/// line feed; POSIX has no such mode. Call before anything is printed.
void write_standard_streams_as_bytes();

/// A report pipe closed by its reader becomes a write error like any other,
/// so that the run can end its cases cleanly: on POSIX SIGPIPE is ignored
/// (children get every signal back at its default); on Windows such a write
/// fails already.
void treat_closed_pipes_as_write_errors();

}  // namespace runner

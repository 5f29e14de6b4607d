#pragma once
/// The file system calls behind the files the runner writes for others: the
/// report file (report/file_output.hpp), the result log
/// (report/result_log.hpp) and a test driver's protocol files
/// (cli/test_protocol.hpp). Paths are UTF-8 text. Every file opened here is
/// kept from the child processes that cases start. Errors are of the system
/// category where the system gave its own code, else errno values of the
/// generic category.

#include <cstdio>  // std::FILE
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace runner {

/// Where writing to `path` ends up: the target of a link, or `path` itself
/// when it names no link or nothing yet.
std::string resolved_path(const std::string& path);

/// Whether `path` names something other than a regular file: a device such
/// as /dev/null or NUL, a pipe, a directory. False when it names nothing.
bool names_other_than_a_regular_file(const std::string& path);

/// Opens `path` for writing in binary, emptied, made when missing (with the
/// mode a new file gets); null with `error` set when it cannot.
std::FILE* open_for_writing(const std::string& path, std::error_code& error);

/// Makes a new file at `path` and opens it for writing in binary; null with
/// `error` set when it cannot, in particular when the name is taken
/// (`names_taken(error)`). Until it is closed the file is held as in use, so
/// that `remove_abandoned_file` in another process leaves it alone.
std::FILE* create_new_file(const std::string& path, std::error_code& error);

/// The last part of `path`: what follows its last separator.
std::string_view file_name(std::string_view path);

/// The paths of the entries of the directory holding `path` (its parent, or
/// the working directory); none when it cannot be read.
std::vector<std::string> files_beside(const std::string& path);

/// The file a process that dies early removes: a report's temporary file,
/// not yet complete, so that no partial report is left. `path` empty: none.
/// Call from one thread at a time.
void set_file_removed_at_crash(const std::string& path);
/// Removes that file now. Async-signal-safe.
void remove_file_at_crash();

/// Removes the file `path` made by `create_new_file` unless a process still
/// holds it open (on POSIX it holds a lock on it: the error is then
/// EWOULDBLOCK; on Windows it is open without sharing deletion: a sharing
/// violation).
[[nodiscard]] std::error_code remove_abandoned_file(const std::string& path);

/// Whether `error` from `create_new_file` says the name was taken.
bool names_taken(const std::error_code& error);

/// Makes `path` an empty file when it is missing, leaving an existing one as
/// it is.
[[nodiscard]] std::error_code touch_file(const std::string& path);

/// Renames `from` onto `to`, replacing what `to` named in one step.
[[nodiscard]] std::error_code replace_file(const std::string& from, const std::string& to);

/// Removes the file `path`; a missing one is no error.
[[nodiscard]] std::error_code remove_file(const std::string& path);

}  // namespace runner

#pragma once
/// How an operating-system error reads in a failure report: its kind, in the
/// words a reader recognises (NotFound, PermissionDenied, ...), and the
/// system's own message. Errors of the generic category carry an errno value
/// on every platform; those of the system category carry the platform's own
/// code (an errno value on POSIX, a Win32 error code on Windows).

#include <string>
#include <string_view>
#include <system_error>

namespace runner::detail {

/// The kind of an errno value; "Uncategorized" for one without a kind.
std::string_view errno_kind(int code);

/// The kind of `error` (of the system or the generic category).
std::string_view os_error_kind(const std::error_code& error);

/// The system's message for `error`, without a trailing line break.
std::string os_error_message(const std::error_code& error);

}  // namespace runner::detail

#include "runner/check.hpp"

#include <cerrno>
#include <cstdio>  // std::snprintf

namespace runner {
namespace {

// The kind of an operating-system error, in the words a reader of the
// failure report recognises.
std::string_view error_kind(int code) {
  switch (code) {
    case ENOENT:
      return "NotFound";
    case EACCES:
    case EPERM:
      return "PermissionDenied";
    case EEXIST:
      return "AlreadyExists";
    case EAGAIN:
      return "WouldBlock";
    case EINVAL:
      return "InvalidInput";
    case EINTR:
      return "Interrupted";
    case EPIPE:
      return "BrokenPipe";
    case ENOTDIR:
      return "NotADirectory";
    case EISDIR:
      return "IsADirectory";
    case ENOTEMPTY:
      return "DirectoryNotEmpty";
    case EROFS:
      return "ReadOnlyFilesystem";
    case ENOSPC:
      return "StorageFull";
    case ETIMEDOUT:
      return "TimedOut";
    case E2BIG:
      return "ArgumentListTooLong";
    case ENOMEM:
      return "OutOfMemory";
    case ETXTBSY:
      return "ExecutableFileBusy";
    case ELOOP:
      return "FilesystemLoop";
    case ENAMETOOLONG:
      return "InvalidFilename";
    case EBUSY:
      return "ResourceBusy";
    case ENOSYS:
      return "Unsupported";
    case EXDEV:
      return "CrossesDevices";
    case EMLINK:
      return "TooManyLinks";
    default:
      return "Uncategorized";
  }
}

[[noreturn]] void raise(CheckFailure failure) {
  detail::report_check_failure(failure);
  throw std::move(failure);
}

// A large description is given room for the rest of its failure text (the
// check's head and the expected value) and for the captured output around it,
// so that neither copies it: it may describe a whole flooded stream.
void reserve_description(std::string& out, std::size_t size) {
  constexpr std::size_t kLarge = 1 << 20;
  constexpr std::size_t kRoom = 64 * 1024;
  out.reserve(size >= kLarge ? size + kRoom : size);
}

// What `debug_description` makes of `c`: its escape, or itself.
std::size_t escaped_size(char c) {
  const auto byte = static_cast<unsigned char>(c);
  switch (c) {
    case '"':
    case '\\':
    case '\n':
    case '\r':
    case '\t':
    case '\0':
      return 2;
    default:
      if (byte < 0x10) return 5;  // \u{f}
      if (byte < 0x20 || byte == 0x7f) return 6;
      return 1;
  }
}

std::size_t decimal_size(unsigned char byte) {
  return byte >= 100 ? 3 : byte >= 10 ? 2 : 1;
}

}  // namespace

std::string debug_description(std::string_view text) {
  std::size_t size = 2;
  for (char c : text) size += escaped_size(c);
  std::string out;
  reserve_description(out, size);
  out += '"';
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\0':
        out += "\\0";
        break;
      default:
        if (byte < 0x20 || byte == 0x7f) {
          char escape[12];
          std::snprintf(escape, sizeof escape, "\\u{%x}", byte);
          out += escape;
        } else {
          out += c;
        }
    }
  }
  out += '"';
  return out;
}

std::string debug_description(const Bytes& bytes) {
  std::size_t size = bytes.data.empty() ? 2 : 2 * bytes.data.size();  // brackets, separators
  for (char c : bytes.data) size += decimal_size(static_cast<unsigned char>(c));
  std::string out;
  reserve_description(out, size);
  out += '[';
  for (std::size_t i = 0; i < bytes.data.size(); ++i) {
    if (i != 0) out += ", ";
    const auto byte = static_cast<unsigned char>(bytes.data[i]);
    if (byte >= 100) out += static_cast<char>('0' + byte / 100);
    if (byte >= 10) out += static_cast<char>('0' + byte / 10 % 10);
    out += static_cast<char>('0' + byte % 10);
  }
  out += ']';
  return out;
}

std::string debug_description(const std::error_code& error) {
  if (error.category() == std::system_category() || error.category() == std::generic_category()) {
    return "Os { code: " + std::to_string(error.value()) +
           ", kind: " + std::string(error_kind(error.value())) +
           ", message: " + debug_description(error.message()) + " }";
  }
  return "Error { category: " + debug_description(error.category().name()) +
         ", code: " + std::to_string(error.value()) +
         ", message: " + debug_description(error.message()) + " }";
}

void fail(std::string message, SourceLocation where) {
  raise({std::move(message), where});
}

void fail_with_error(std::string_view label, const std::string& error_description,
                     SourceLocation where) {
  raise({std::string(label) + ": " + error_description, where});
}

void fail_unexpected(const std::string& error_description, SourceLocation where) {
  raise({"a required result held an error: " + error_description, where});
}

void fail_absent(SourceLocation where) {
  raise({"a required value was absent", where});
}

namespace detail {

void fail_equality(std::optional<std::string_view> message, std::string found,
                   std::string_view expected, SourceLocation where) {
  // Built inside `found`: its storage usually has room for the rest, so a
  // flooded stream's text is not held twice.
  std::string head = "assertion `left == right` failed";
  if (message) {
    head += ": ";
    head += *message;
  }
  head += "\n  left: ";
  found.insert(0, head);
  found += "\n right: ";
  found += expected;
  raise({std::move(found), where});
}

}  // namespace detail
}  // namespace runner

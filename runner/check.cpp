#include "runner/check.hpp"

#include <cxxabi.h>  // abi::__cxa_demangle: GCC, Clang and MinGW share the Itanium ABI

#include <charconv>  // std::to_chars
#include <cstdio>    // std::snprintf
#include <cstdlib>   // std::free

#include "runner/exec/failure_text.hpp"  // with_row_values
#include "runner/os/error_kind.hpp"

namespace runner {
namespace {

[[noreturn]] void raise(CheckFailure failure) {
  if (runner::current_table_row() != nullptr) {
    failure = CheckFailure(with_row_values(failure.message()), failure.where());
  }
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

// A character or a byte as a description writes it, in `scratch` when it is
// not a constant. Both passes of a description use it: the one that sizes
// it and the one that writes it.
using Scratch = char[8];

std::string_view escaped(char c, Scratch& scratch) {
  switch (c) {
    case '"':
      return "\\\"";
    case '\\':
      return "\\\\";
    case '\n':
      return "\\n";
    case '\r':
      return "\\r";
    case '\t':
      return "\\t";
    case '\0':
      return "\\0";
    default:
      break;
  }
  const auto byte = static_cast<unsigned char>(c);
  if (byte < 0x20 || byte == 0x7f) {
    const int length = std::snprintf(scratch, sizeof scratch, "\\u{%x}", byte);
    return {scratch, static_cast<std::size_t>(length)};
  }
  scratch[0] = c;
  return {scratch, 1};
}

std::string_view decimal(char c, Scratch& scratch) {
  const auto byte = static_cast<unsigned char>(c);
  const char* end = std::to_chars(scratch, scratch + sizeof scratch, byte).ptr;
  return {scratch, static_cast<std::size_t>(end - scratch)};
}

// `open`, each of `items` as `write` makes it with `separator` between them,
// then `close`; sized before it is written.
std::string described(std::string_view items, std::string_view open, std::string_view separator,
                      std::string_view close, std::string_view (*write)(char, Scratch&)) {
  Scratch scratch;
  std::size_t size = open.size() + close.size();
  if (!items.empty()) size += separator.size() * (items.size() - 1);
  for (char c : items) size += write(c, scratch).size();
  std::string out;
  reserve_description(out, size);
  out += open;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i != 0) out += separator;
    out += write(items[i], scratch);
  }
  out += close;
  return out;
}

std::string_view escaped_in_char(char c, Scratch& scratch) {
  if (c == '\'') return "\\'";
  if (c == '"') return "\"";
  return escaped(c, scratch);
}

template <class Number>
std::string shortest_text(Number value) {
  char text[64];
  const char* end = std::to_chars(text, text + sizeof text, value).ptr;
  std::string out(text, static_cast<std::size_t>(end - text));
  if (out.find_first_not_of("-0123456789") == std::string::npos) out += ".0";
  return out;
}

}  // namespace

namespace detail {

std::string describe_bool(bool value) {
  return value ? "true" : "false";
}

std::string describe_char(char value) {
  Scratch scratch;
  return "'" + std::string(escaped_in_char(value, scratch)) + "'";
}

std::string describe_floating(float value) {
  return shortest_text(value);
}
std::string describe_floating(double value) {
  return shortest_text(value);
}
std::string describe_floating(long double value) {
  return shortest_text(value);
}

std::string type_name(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> name(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
  if (status == 0 && name) return name.get();
  return type.name();
}

std::string current_exception_description() {
  try {
    throw;
  } catch (const std::exception& exception) {
    return type_name(typeid(exception)) + "(" + debug_description(exception.what()) + ")";
  } catch (...) {
    return "an exception that is not a std::exception";
  }
}

void fail_not_thrown(const std::type_info& expected, SourceLocation where) {
  raise({"expected an exception of type " + type_name(expected) + ", but none was thrown", where});
}

void fail_thrown(const std::type_info* expected, SourceLocation where) {
  std::string head = expected ? "expected an exception of type " + type_name(*expected)
                              : std::string("expected no exception");
  raise({head + ", but got " + current_exception_description(), where});
}

}  // namespace detail

std::string debug_description(std::string_view text) {
  return described(text, "\"", "", "\"", escaped);
}

std::string debug_description(const Bytes& bytes) {
  return described(bytes.data, "[", ", ", "]", decimal);
}

std::string debug_description(const std::error_code& error) {
  if (error.category() == std::system_category() || error.category() == std::generic_category()) {
    return "Os { code: " + std::to_string(error.value()) +
           ", kind: " + std::string(detail::os_error_kind(error)) +
           ", message: " + debug_description(detail::os_error_message(error)) + " }";
  }
  return "Error { category: " + debug_description(error.category().name()) +
         ", code: " + std::to_string(error.value()) +
         ", message: " + debug_description(error.message()) + " }";
}

std::string os_error_text(const std::error_code& error) {
  if (error.category() != std::system_category() && error.category() != std::generic_category()) {
    return error.message();
  }
  return detail::os_error_message(error) + " (os error " + std::to_string(error.value()) + ")";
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

void fail_comparison(std::string_view relation, std::optional<std::string_view> message,
                     std::string found, std::string_view expected, SourceLocation where) {
  // Built inside `found`: its storage usually has room for the rest, so a
  // flooded stream's text is not held twice.
  std::string head = "assertion `";
  head += relation;
  head += "` failed";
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

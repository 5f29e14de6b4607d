#pragma once
/// A small JSON reader and writer.
///
/// Objects keep their members in the order they were read. Numbers keep the
/// text they were written with, so reading and writing a value gives the
/// numbers back unchanged.
///
/// Duplicate keys: a later member with the same key replaces the value of the
/// earlier one and keeps the earlier one's position (`{"a":1,"b":2,"a":3}`
/// reads as `{"a":3,"b":2}`).
///
/// Error positions: `line` and `column` are 1-based; lines are counted by
/// line feeds and columns in bytes from the start of the line. A position names
/// the first byte of what is wrong (the unexpected byte, the backslash of a bad
/// escape, the first byte of a bad number or of an invalid UTF-8 sequence),
/// and for errors at the end of the input the byte just past the last one.
///
/// The parser refuses input nested deeper than `kMaxDepth` arrays and objects,
/// so no input can exhaust the stack, neither while reading nor when the value
/// is destroyed.

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace json {

/// Arrays and objects may nest this deep; one more level is refused.
inline constexpr std::size_t kMaxDepth = 128;

/// A number as written in the source (valid JSON number syntax, in range).
struct Number {
  std::string text;
  friend bool operator==(const Number&, const Number&) = default;
};

struct Value;
using Array = std::vector<Value>;
using Member = std::pair<std::string, Value>;
using Object = std::vector<Member>;

struct Value {
  using Variant = std::variant<std::nullptr_t, bool, Number, std::string, Array, Object>;
  Variant data;

  /// null
  Value() = default;
  /// Any of the held types: `Value{true}`, `Value{"text"}`, `Value{Object{...}}`.
  // clang-format off
  template <typename T>
    requires(!std::is_same_v<std::remove_cvref_t<T>, Value> &&
             std::is_constructible_v<Variant, T &&>)
  Value(T&& held) : data(std::forward<T>(held)) {}  // implicit on purpose, like the variant
  // clang-format on

  // Defined out of line: with the members inline, a clang build with
  // libstdc++ trips over the recursion through std::pair<std::string, Value>.
  Value(const Value& other);
  Value(Value&& other) noexcept;
  Value& operator=(const Value& other);
  Value& operator=(Value&& other) noexcept;
  ~Value();

  bool is_null() const { return std::holds_alternative<std::nullptr_t>(data); }
  bool is_bool() const { return std::holds_alternative<bool>(data); }
  bool is_number() const { return std::holds_alternative<Number>(data); }
  bool is_string() const { return std::holds_alternative<std::string>(data); }
  bool is_array() const { return std::holds_alternative<Array>(data); }
  bool is_object() const { return std::holds_alternative<Object>(data); }

  /// The held value of that type, or nullptr when the value has another type.
  const bool* as_bool() const { return std::get_if<bool>(&data); }
  const Number* as_number() const { return std::get_if<Number>(&data); }
  const std::string* as_string() const { return std::get_if<std::string>(&data); }
  const Array* as_array() const { return std::get_if<Array>(&data); }
  const Object* as_object() const { return std::get_if<Object>(&data); }

  /// The value of member `key`; nullptr when this is no object or has no such member.
  const Value* find(std::string_view key) const;
};

/// Same type and same contents; numbers compare by their text, objects by
/// their members in order.
bool operator==(const Value& left, const Value& right);

/// Why and where a text is not one JSON value.
struct ParseError {
  std::string description;
  std::size_t line = 0;    // 1-based
  std::size_t column = 0;  // 1-based, in bytes
  friend bool operator==(const ParseError&, const ParseError&) = default;
};

/// Reads exactly one JSON value; blanks, tabs, carriage returns and line feeds
/// may surround it, anything else after it is an error.
std::variant<Value, ParseError> parse(std::string_view text);

/// The compact JSON text of `value`: no blanks, members in order, numbers as
/// written, strings quoted as `quote` does.
std::string write(const Value& value);

/// `text` as a JSON string literal, escaped as `text::json_escape` does, with
/// each maximal ill-formed UTF-8 subpart first replaced by one U+FFFD, so the
/// result is always valid JSON.
std::string quote(std::string_view text);

}  // namespace json

/*
 * Turns captured output into a JSON value, looks things up in it and words the failure when it is
 * not what a case expects. `parse_stdout_json` decodes, trims and parses; its result then goes to
 * the lookups and checks. `member` and the two `require_` functions return references into the
 * value they were given, so the caller has to keep that value alive. A missing member comes back
 * as a shared Null, which lets lookups be chained and leaves the complaint to the final check.
 */
#include "tests/golden_live/json_checks.hpp"

#include <variant>

#include "tests/golden_live/stream_checks.hpp"
#include "text/utf8.hpp"

namespace json {

std::string debug_description(const Value& value) {
  struct Render {
    // `std::visit` hands over only the alternative, while `write` is called on the enclosing
    // value, so the Number overload needs this reference.
    const Value& whole;
    std::string operator()(std::nullptr_t) const { return "Null"; }
    std::string operator()(bool flag) const { return flag ? "Bool(true)" : "Bool(false)"; }
    std::string operator()(const Number&) const { return "Number(" + write(whole) + ")"; }
    std::string operator()(const std::string& text) const {
      return "String(" + runner::debug_description(text) + ")";
    }
    std::string operator()(const Array& elements) const {
      std::string out = "Array [";
      for (std::size_t i = 0; i < elements.size(); ++i) {
        if (i != 0) out += ", ";
        out += debug_description(elements[i]);
      }
      return out + "]";
    }
    std::string operator()(const Object& members) const {
      std::string out = "Object {";
      for (std::size_t i = 0; i < members.size(); ++i) {
        if (i != 0) out += ", ";
        out += runner::debug_description(members[i].first) + ": " +
               debug_description(members[i].second);
      }
      return out + "}";
    }
  };
  // The reader refuses nesting deeper than its limit, so this recursion is bounded.
  return std::visit(Render{value}, value.data);
}

std::string debug_description(const ParseError& error) {
  return "Error(" + runner::debug_description(error.description) +
         ", line: " + std::to_string(error.line) + ", column: " + std::to_string(error.column) +
         ")";
}

}  // namespace json

namespace golden_live {
namespace {

// A found value compared with an expected text: equal only when the value is
// a string with exactly that text; shown as the JSON value it is.
struct TextOf {
  const json::Value& value;
  friend bool operator==(const TextOf& found, std::string_view expected) {
    return equals_text(found.value, expected);
  }
};
std::string debug_description(const TextOf& found) {
  return json::debug_description(found.value);
}

// Needs static lifetime, because `member` returns a reference even when it finds nothing.
const json::Value kNull{nullptr};

}  // namespace

std::string error_sentence(const json::ParseError& error) {
  return error.description + " at line " + std::to_string(error.line) + " column " +
         std::to_string(error.column);
}

json::Value parse_stdout_json(std::string_view stdout_bytes, const JsonStep& step,
                              runner::SourceLocation where) {
  // Kept untrimmed for the report: output of a space and a line feed is quoted as `" \n"`,
  // although the reader was given empty text.
  const std::string decoded = text::utf8_lossy(stdout_bytes);
  auto parsed = json::parse(trim_white_space(decoded));
  // The value sits inside `parsed`, so without the move this return would copy the whole tree.
  if (auto* value = std::get_if<json::Value>(&parsed)) return std::move(*value);
  const auto& error = std::get<json::ParseError>(parsed);
  if (step.report == JsonStep::Report::error_and_stdout) {
    runner::fail("invalid JSON: " + error_sentence(error) +
                     " \u2014 stdout: " + runner::debug_description(decoded),
                 where);
  }
  // Control must not come back from here, as there is no value left to return.
  runner::fail_with_error(step.label, json::debug_description(error), where);
}

const json::Value& member(const json::Value& value, std::string_view key) {
  const auto* members = std::get_if<json::Object>(&value.data);
  if (members == nullptr) return kNull;
  // Bound by reference, so that the result points into `value` and not at a loop copy; the first
  // of several equal names wins.
  for (const auto& [name, member_value] : *members) {
    if (name == key) return member_value;
  }
  return kNull;
}

bool equals_text(const json::Value& value, std::string_view text) {
  const auto* string = std::get_if<std::string>(&value.data);
  return string != nullptr && *string == text;
}

bool is_text(const json::Value& value) {
  return std::holds_alternative<std::string>(value.data);
}

// Not expressible through `member`, which gives Null both for a missing key and for one that holds
// null.
bool has_key(const json::Value& value, std::string_view key) {
  const auto* members = std::get_if<json::Object>(&value.data);
  if (members == nullptr) return false;
  for (const auto& entry : *members) {
    if (entry.first == key) return true;
  }
  return false;
}

const json::Array& require_array(const json::Value& value, std::string_view label,
                                 runner::SourceLocation where) {
  const auto* elements = std::get_if<json::Array>(&value.data);
  // `fail` must leave by throwing, since the next line dereferences the pointer.
  if (elements == nullptr) runner::fail(std::string(label), where);
  return *elements;
}

const std::string& require_text(const json::Value& value, runner::SourceLocation where) {
  const auto* text = std::get_if<std::string>(&value.data);
  // A number counts as absent here, just like the Null that `member` gives for a missing key.
  if (text == nullptr) runner::fail_absent(where);
  return *text;
}

void check_text_eq(const json::Value& found, std::string_view expected,
                   runner::SourceLocation where) {
  runner::check_eq(TextOf{found}, expected, where);
}

void check_text_eq(const json::Value& found, std::string_view expected, std::string_view message,
                   runner::SourceLocation where) {
  runner::check_eq(TextOf{found}, expected, message, where);
}

}  // namespace golden_live

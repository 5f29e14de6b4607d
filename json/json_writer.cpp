/*
 * Turns a Value tree into compact JSON by recursing through its variant and appending every piece
 * to one string, with no spaces between tokens; keys and string values share one quoting path,
 * which quote also offers for a lone string.
 */
#include <type_traits>  // std::is_same_v

#include "json/json_reader.hpp"
#include "text/json_escape.hpp"
#include "text/utf8.hpp"

namespace json {
namespace {

// Invalid UTF-8 is replaced first, so whatever goes in comes out as JSON.
void append_quoted(std::string& out, std::string_view raw) {
  out += '"';
  out += text::json_escape(text::utf8_lossy(raw));
  out += '"';
}

void append_value(std::string& out, const Value& value) {
  std::visit(
      [&out](const auto& held) {
        using Held = std::decay_t<decltype(held)>;
        if constexpr (std::is_same_v<Held, std::nullptr_t>) {
          out += "null";
        } else if constexpr (std::is_same_v<Held, bool>) {
          out += held ? "true" : "false";
        } else if constexpr (std::is_same_v<Held, Number>) {
          // The number goes out as the text it was stored with, so no precision is lost in a
          // conversion.
          out += held.text;
        } else if constexpr (std::is_same_v<Held, std::string>) {
          append_quoted(out, held);
        } else if constexpr (std::is_same_v<Held, Array>) {
          out += '[';
          for (std::size_t i = 0; i < held.size(); ++i) {
            if (i > 0) out += ',';
            append_value(out, held[i]);
          }
          out += ']';
        } else {
          out += '{';
          // Members keep their stored order, and a repeated key is written each time it occurs, as
          // nothing here looks for duplicates.
          for (std::size_t i = 0; i < held.size(); ++i) {
            if (i > 0) out += ',';
            append_quoted(out, held[i].first);
            out += ':';
            append_value(out, held[i].second);
          }
          out += '}';
        }
      },
      value.data);
}

}  // namespace

std::string write(const Value& value) {
  std::string out;
  append_value(out, value);
  return out;
}

std::string quote(std::string_view text) {
  std::string out;
  append_quoted(out, text);
  return out;
}

}  // namespace json

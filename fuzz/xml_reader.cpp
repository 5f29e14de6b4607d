/*
 * Parses a document by recursive descent into a tree of elements and gives up at the first error.
 * read_xml first rewrites the line ends into a string of its own, then a Reader consumes that
 * string from the front through rest_, the one piece of state its methods share. element() reads a
 * start tag and hands the half-built element to content(), which calls element() again for each
 * child. A method that fails may already have consumed input, so its caller passes the failure up
 * and never tries another reading.
 */
#include "fuzz/xml_reader.hpp"

#include <cstdint>

#include "text/utf8.hpp"

namespace fuzz {
namespace {

// A code point from the start of `text`, consumed; nothing when the bytes
// are no well-formed UTF-8 or the character is not allowed in XML 1.0.
std::optional<char32_t> take_char(std::string_view& text) {
  // `text` must not be empty here; the callers test for that first.
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length = 1;
  char32_t code = lead;
  // The smallest code point that needs this many bytes. The bytes E0 80 AF decode to 0x2F, which
  // is below 0x800, so this overlong form is refused.
  char32_t smallest = 0;
  if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07, smallest = 0x10000;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code = lead & 0x0F, smallest = 0x800;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1F, smallest = 0x80;
  } else if (lead >= 0x80) {
    return std::nullopt;
  }
  if (text.size() < length) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    code = (code << 6) | (next & 0x3F);
  }
  // Surrogates can be spelled in three bytes but are no characters: ED A0 80 gives 0xD, then
  // 0x360, then 0xD800, and is refused.
  if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    return std::nullopt;
  }
  const bool allowed = code == 0x9 || code == 0xA || code == 0xD ||
                       (code >= 0x20 && code <= 0xD7FF) || (code >= 0xE000 && code <= 0xFFFD) ||
                       code >= 0x10000;
  if (!allowed) return std::nullopt;
  text.remove_prefix(length);
  return code;
}

// Names are ASCII only: a byte of 0x80 or above ends the name, and the caller then fails on what
// follows.
bool is_name_char(char c, bool first) {
  const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
  return letter || (!first && ((c >= '0' && c <= '9') || c == '-' || c == '.'));
}

// Holds a view, so the text must outlive the Reader. Reading uses the view up, so one Reader
// serves one document.
class Reader {
 public:
  explicit Reader(std::string_view text) : rest_(text) {}

  std::optional<XmlElement> document() {
    if (rest_.starts_with("<?xml")) {
      const auto end = rest_.find("?>");
      if (end == std::string_view::npos) return std::nullopt;
      rest_.remove_prefix(end + 2);
    }
    skip_blanks();
    auto root = element();
    if (!root) return std::nullopt;
    skip_blanks();
    if (!rest_.empty()) return std::nullopt;
    return root;
  }

 private:
  // CR is not listed because normalized_line_ends has already turned each one into LF.
  void skip_blanks() {
    while (!rest_.empty() && (rest_[0] == ' ' || rest_[0] == '\t' || rest_[0] == '\n')) {
      rest_.remove_prefix(1);
    }
  }

  std::optional<std::string> name() {
    std::size_t length = 0;
    while (length < rest_.size() && is_name_char(rest_[length], length == 0)) ++length;
    if (length == 0) return std::nullopt;
    std::string result(rest_.substr(0, length));
    rest_.remove_prefix(length);
    return result;
  }

  // "&...;" at the start of rest_, decoded into `out`.
  bool reference(std::string& out) {
    const auto end = rest_.find(';');
    if (end == std::string_view::npos) return false;
    // Leaves out the `&` and the `;`: for `&lt;` the semicolon is at 3, and the two characters
    // from 1 are `lt`.
    const std::string_view body = rest_.substr(1, end - 1);
    rest_.remove_prefix(end + 1);
    static const std::map<std::string_view, char> kEntities = {
        {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
    if (const auto found = kEntities.find(body); found != kEntities.end()) {
      out += found->second;
      return true;
    }
    if (body.size() < 2 || body[0] != '#') return false;
    const bool hex = body[1] == 'x';
    const std::string_view digits = body.substr(hex ? 2 : 1);
    // Eight digits cannot overflow 32 bits: the largest values are 0xFFFFFFFF in hex and 99999999
    // in decimal.
    if (digits.empty() || digits.size() > 8) return false;
    std::uint32_t code = 0;
    for (const char c : digits) {
      int digit = -1;
      if (c >= '0' && c <= '9') digit = c - '0';
      if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
      if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
      if (digit < 0) return false;
      code = code * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
    }
    std::string encoded;
    // A number beyond the Unicode range is never encoded; 0xFFFF stands in for it and the next
    // test refuses it. Encoding and decoding again puts a reference under the same character rule
    // as literal text, so `&#x41;` adds `A` and `&#1;` fails.
    text::append_utf8(encoded, code > 0x10FFFF ? 0xFFFF : code);
    std::string_view check = encoded;
    if (code > 0x10FFFF || !take_char(check)) return false;  // only allowed characters
    out += encoded;
    return true;
  }

  std::optional<std::string> attribute_value() {
    if (rest_.empty() || (rest_[0] != '"' && rest_[0] != '\'')) return std::nullopt;
    const char quote = rest_[0];
    rest_.remove_prefix(1);
    std::string value;
    while (true) {
      if (rest_.empty() || rest_[0] == '<') return std::nullopt;
      if (rest_[0] == quote) break;
      if (rest_[0] == '&') {
        // What a reference yields skips the white space rule below: `&#10;` stays a line feed in
        // the value, while a literal one becomes a space.
        if (!reference(value)) return std::nullopt;
        continue;
      }
      const auto code = take_char(rest_);
      if (!code) return std::nullopt;
      // Attribute-value normalization: literal white space becomes a space.
      text::append_utf8(value, *code == '\t' || *code == '\n' ? U' ' : *code);
    }
    rest_.remove_prefix(1);
    return value;
  }

  std::optional<XmlElement> element() {
    if (rest_.empty() || rest_[0] != '<') return std::nullopt;
    rest_.remove_prefix(1);
    XmlElement result;
    auto element_name = name();
    if (!element_name) return std::nullopt;
    result.name = *element_name;
    while (true) {
      // Remembered to see whether a blank was skipped. Both tag ends are tested before the sizes
      // are compared, because `<a>` and `<a/>` need no blank, whereas `x="1"y="2"` does.
      const std::size_t before = rest_.size();
      skip_blanks();
      if (rest_.starts_with("/>")) {
        rest_.remove_prefix(2);
        return result;
      }
      if (rest_.starts_with(">")) {
        rest_.remove_prefix(1);
        break;
      }
      if (rest_.size() == before) return std::nullopt;  // attributes need a blank before
      auto attribute = name();
      if (!attribute) return std::nullopt;
      skip_blanks();
      if (!rest_.starts_with("=")) return std::nullopt;
      rest_.remove_prefix(1);
      skip_blanks();
      auto value = attribute_value();
      // emplace reports false when the name is already present, so a repeated attribute makes the
      // document ill-formed.
      if (!value || !result.attributes.emplace(*attribute, *value).second) return std::nullopt;
    }
    return content(std::move(result));
  }

  // Takes over an element whose start tag has been read and returns it once its end tag is
  // consumed. The order of the tests matters: `</` and `<![CDATA[` also begin with `<` and must be
  // tried before the child element.
  std::optional<XmlElement> content(XmlElement result) {
    while (true) {
      if (rest_.empty()) return std::nullopt;
      if (rest_.starts_with("</")) {
        rest_.remove_prefix(2);
        // A missing name compares unequal too, so `</>` is refused along with a mismatched tag.
        if (name() != result.name) return std::nullopt;
        skip_blanks();
        if (!rest_.starts_with(">")) return std::nullopt;
        rest_.remove_prefix(1);
        return result;
      }
      if (rest_.starts_with("<![CDATA[")) {
        rest_.remove_prefix(9);
        const auto end = rest_.find("]]>");
        if (end == std::string_view::npos) return std::nullopt;
        // Inside the section `&` and `<` are plain text, but each character must still be one that
        // XML allows.
        std::string_view section = rest_.substr(0, end);
        while (!section.empty()) {
          const auto code = take_char(section);
          if (!code) return std::nullopt;
          text::append_utf8(result.text, *code);
        }
        rest_.remove_prefix(end + 3);
      } else if (rest_[0] == '<') {
        // Comments and processing instructions end here as failures, since `!` and `?` cannot
        // start a name.
        auto child = element();
        if (!child) return std::nullopt;
        result.children.push_back(std::move(*child));
      } else if (rest_[0] == '&') {
        if (!reference(result.text)) return std::nullopt;
      } else {
        if (rest_.starts_with("]]>")) return std::nullopt;
        const auto code = take_char(rest_);
        if (!code) return std::nullopt;
        text::append_utf8(result.text, *code);
      }
    }
  }

  std::string_view rest_;
};

// Line ends as a parser delivers them: CR LF and a lone CR become LF.
std::string normalized_line_ends(std::string_view document) {
  std::string result;
  for (std::size_t i = 0; i < document.size(); ++i) {
    if (document[i] != '\r') {
      result += document[i];
      continue;
    }
    result += '\n';
    // Steps over the LF of a CR LF pair, so that the pair gives one line feed and not two.
    if (i + 1 < document.size() && document[i + 1] == '\n') ++i;
  }
  return result;
}

}  // namespace

// Looks at direct children only. The pointer refers into `children` and is good only while that
// vector is left unchanged.
const XmlElement* XmlElement::find(std::string_view child) const {
  for (const XmlElement& element : children) {
    if (element.name == child) return &element;
  }
  return nullptr;
}

std::optional<XmlElement> read_xml(std::string_view document) {
  // This string has to live until document() returns, because the Reader views it. The elements
  // own copies of their text, so the result does not depend on it.
  const std::string text = normalized_line_ends(document);
  return Reader(text).document();
}

}  // namespace fuzz

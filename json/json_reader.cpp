/*
 * Turns JSON text into a tree of values by recursive descent. parse_value looks at the first byte
 * and picks the method for that kind of value; each of these starts with pos_ on the first byte of
 * its value and leaves it just past the last. An error at any depth is thrown as a Failure with a
 * byte offset, which parse catches and to_error converts to a line and a column. The nesting depth
 * travels down as an argument, so there is no counter to restore on the way out.
 */
#include "json/json_reader.hpp"

#include <algorithm>     // std::count
#include <charconv>      // std::from_chars
#include <cstdint>       // std::uint32_t
#include <system_error>  // std::errc
#include <unordered_map>

#include "text/utf8.hpp"

namespace json {
namespace {

// Raised inside the parser and turned into a ParseError at its edge; the
// offset is converted to a line and a column only then.
struct Failure {
  // Points at a string literal, so throwing and copying a Failure allocates nothing; to_error
  // makes the owned string.
  const char* description;
  std::size_t offset;
};

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Gives -1 for anything else, which read_hex4 turns into an error.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Whether a number whose conversion reported "out of range" is too large (as
// opposed to too small, which reads as zero). `digits` are the integer and
// fraction digits of the mantissa, `integer_digits` how many belong to the
// integer part, `exponent` the (clamped) decimal exponent.
bool overflows(std::string_view digits, std::size_t integer_digits, long exponent) {
  const auto first_nonzero = digits.find_first_not_of('0');
  // With no nonzero digit the value is zero whatever the exponent says.
  if (first_nonzero == std::string_view::npos) return false;
  // The value lies in [10^(magnitude-1), 10^magnitude).
  const long magnitude =
      static_cast<long>(integer_digits) - static_cast<long>(first_nonzero) + exponent;
  // The sign is enough, since the number is already known to be out of range. For `0.001e312` the
  // digits are `0001`, with 1 integer digit and the first nonzero at 3: 1 - 3 + 312 = 310, too
  // large. For `1e-400` it is 1 - 0 - 400 = -399, too small.
  return magnitude > 0;
}

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  Value parse_document() {
    Value value = parse_value(0);
    skip_blanks();
    if (!at_end()) throw Failure{"trailing characters", pos_};
    return value;
  }

 private:
  bool at_end() const { return pos_ >= text_.size(); }
  // Must not be called at the end of the text; callers test at_end() first or already know that a
  // byte is there.
  char peek() const { return text_[pos_]; }

  void skip_blanks() {
    while (!at_end() && is_blank(peek())) ++pos_;
  }

  // `depth` counts the arrays and objects around the value.
  Value parse_value(std::size_t depth) {
    skip_blanks();
    if (at_end()) throw Failure{"EOF while parsing a value", pos_};
    switch (peek()) {
      case '[':
        return Value{parse_array(depth + 1)};
      case '{':
        return Value{parse_object(depth + 1)};
      case '"':
        return Value{parse_string()};
      case 't':
        expect_literal("true");
        return Value{true};
      case 'f':
        expect_literal("false");
        return Value{false};
      case 'n':
        expect_literal("null");
        return Value{nullptr};
      default:
        // A leading `+` or `.` is no start of a JSON number and falls through to the error.
        if (peek() == '-' || is_digit(peek())) return Value{parse_number()};
        throw Failure{"expected value", pos_};
    }
  }

  // Input that ends inside the literal is reported at its end, a wrong byte at the start of the
  // literal: `tru` fails at column 4, `trux` at column 1.
  void expect_literal(std::string_view literal) {
    const std::size_t start = pos_;
    for (char expected : literal) {
      if (at_end()) throw Failure{"EOF while parsing a value", pos_};
      if (peek() != expected) throw Failure{"expected value", start};
      ++pos_;
    }
  }

  void enter(std::size_t depth) {
    // Tested before pos_ moves, so the error names the bracket that is one too many. The outermost
    // array or object has depth 1, which lets kMaxDepth levels through.
    if (depth > kMaxDepth) throw Failure{"recursion limit exceeded", pos_};
    ++pos_;  // the opening bracket
  }

  Array parse_array(std::size_t depth) {
    enter(depth);
    Array array;
    skip_blanks();
    if (at_end()) throw Failure{"EOF while parsing a list", pos_};
    if (peek() == ']') {
      ++pos_;
      return array;
    }
    for (;;) {
      array.push_back(parse_value(depth));
      skip_blanks();
      if (at_end()) throw Failure{"EOF while parsing a list", pos_};
      const char c = peek();
      ++pos_;
      if (c == ']') return array;
      // pos_ has already moved past the byte, hence the step back to name it.
      if (c != ',') throw Failure{"expected `,` or `]`", pos_ - 1};
      skip_blanks();
      // Caught here because parse_value would call the `]` an unexpected value. Input that ends
      // after the comma is left to parse_value, which reports a missing value.
      if (!at_end() && peek() == ']') throw Failure{"trailing comma", pos_};
    }
  }

  Object parse_object(std::size_t depth) {
    enter(depth);
    Object object;
    // Finds earlier members with the same key without a quadratic scan.
    std::unordered_map<std::string, std::size_t> index;
    skip_blanks();
    if (at_end()) throw Failure{"EOF while parsing an object", pos_};
    if (peek() == '}') {
      ++pos_;
      return object;
    }
    for (;;) {
      // Reading a byte is allowed here: both ways into this point have checked that the text has
      // not ended.
      if (peek() != '"') throw Failure{"key must be a string", pos_};
      std::string key = parse_string();
      skip_blanks();
      if (at_end()) throw Failure{"EOF while parsing an object", pos_};
      if (peek() != ':') throw Failure{"expected `:`", pos_};
      ++pos_;
      Value value = parse_value(depth);
      // object.size() is the position the member gets if the key is new. The index keeps its own
      // copy of the key, as the original is moved into the object afterwards. Members are only
      // ever appended, so stored positions stay right: in `a`, `b`, `a` the third lookup finds 0
      // and overwrites that value.
      const auto [found, inserted] = index.try_emplace(key, object.size());
      if (inserted) {
        object.emplace_back(std::move(key), std::move(value));
      } else {
        object[found->second].second = std::move(value);
      }
      skip_blanks();
      if (at_end()) throw Failure{"EOF while parsing an object", pos_};
      const char c = peek();
      ++pos_;
      if (c == '}') return object;
      if (c != ',') throw Failure{"expected `,` or `}`", pos_ - 1};
      skip_blanks();
      if (at_end()) throw Failure{"EOF while parsing an object", pos_};
      if (peek() == '}') throw Failure{"trailing comma", pos_};
    }
  }

  std::string parse_string() {
    ++pos_;  // the opening quote
    std::string out;
    for (;;) {
      if (at_end()) throw Failure{"EOF while parsing a string", pos_};
      // Unsigned, so that bytes from 0x80 up do not compare as negative and pass for control
      // characters.
      const auto c = static_cast<unsigned char>(peek());
      if (c == '"') {
        ++pos_;
        return out;
      }
      if (c == '\\') {
        parse_escape(out);
      } else if (c < 0x20) {
        throw Failure{"control character (\\u0000-\\u001F) found while parsing a string", pos_};
      } else {
        // A whole sequence is copied at a time; length 0 marks ill-formed bytes, and pos_ still
        // names the first of them.
        const std::size_t length = text::utf8_sequence_length(text_, pos_);
        if (length == 0) throw Failure{"invalid UTF-8", pos_};
        out.append(text_.substr(pos_, length));
        pos_ += length;
      }
    }
  }

  void parse_escape(std::string& out) {
    // The offset of the backslash, which errors in the escape report unless the input simply ends.
    const std::size_t start = pos_;
    ++pos_;
    if (at_end()) throw Failure{"EOF while parsing a string", pos_};
    const char c = peek();
    ++pos_;
    switch (c) {
      case '"':
        out += '"';
        return;
      case '\\':
        out += '\\';
        return;
      case '/':
        out += '/';
        return;
      case 'b':
        out += '\b';
        return;
      case 'f':
        out += '\f';
        return;
      case 'n':
        out += '\n';
        return;
      case 'r':
        out += '\r';
        return;
      case 't':
        out += '\t';
        return;
      case 'u':
        break;
      default:
        throw Failure{"invalid escape", start};
    }
    std::uint32_t code = read_hex4(start);
    // A low surrogate is valid only as the second half of a pair, and that half is read below.
    if (code >= 0xDC00 && code <= 0xDFFF) throw Failure{"invalid unicode code point", start};
    if (code >= 0xD800 && code <= 0xDBFF) {
      if (at_end()) throw Failure{"EOF while parsing a string", pos_};
      if (text_.substr(pos_, 2) != "\\u") {
        throw Failure{"lone leading surrogate in hex escape", start};
      }
      const std::size_t second = pos_;
      pos_ += 2;
      // Passes the second backslash, so a bad digit in this half is reported there and not at the
      // first escape.
      const std::uint32_t low = read_hex4(second);
      if (low < 0xDC00 || low > 0xDFFF) {
        throw Failure{"lone leading surrogate in hex escape", start};
      }
      code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    }
    text::append_utf8(out, code);
  }

  // The four hex digits of a \u escape that starts at `escape_start`.
  std::uint32_t read_hex4(std::size_t escape_start) {
    std::uint32_t code = 0;
    for (int i = 0; i < 4; ++i) {
      if (at_end()) throw Failure{"EOF while parsing a string", pos_};
      const int digit = hex_digit(peek());
      if (digit < 0) throw Failure{"invalid escape", escape_start};
      code = code * 16 + static_cast<std::uint32_t>(digit);
      ++pos_;
    }
    return code;
  }

  // Checks the JSON syntax by hand and keeps the source text. The conversion to double serves only
  // to find numbers that are out of range.
  Number parse_number() {
    const std::size_t start = pos_;
    const Failure invalid{"invalid number", start};
    if (peek() == '-') ++pos_;
    // Integer and fraction digits without the point, gathered for overflows().
    std::string digits;
    const std::size_t integer_start = pos_;
    if (at_end() || !is_digit(peek())) throw invalid;
    if (peek() == '0') {
      ++pos_;
      // A zero may not be followed by another digit, so `01` is refused while `0` and `0.5` pass.
      if (!at_end() && is_digit(peek())) throw invalid;
    } else {
      while (!at_end() && is_digit(peek())) ++pos_;
    }
    const std::size_t integer_digits = pos_ - integer_start;
    digits.append(text_.substr(integer_start, integer_digits));
    if (!at_end() && peek() == '.') {
      ++pos_;
      const std::size_t fraction_start = pos_;
      while (!at_end() && is_digit(peek())) ++pos_;
      if (pos_ == fraction_start) throw invalid;
      digits.append(text_.substr(fraction_start, pos_ - fraction_start));
    }
    long exponent = 0;
    if (!at_end() && (peek() == 'e' || peek() == 'E')) {
      ++pos_;
      bool negative = false;
      if (!at_end() && (peek() == '+' || peek() == '-')) negative = text_[pos_++] == '-';
      const std::size_t exponent_start = pos_;
      while (!at_end() && is_digit(peek())) {
        // Clamped: anything this large is out of range (or zero) anyway.
        exponent = std::min(exponent * 10 + (peek() - '0'), 1'000'000L);
        ++pos_;
      }
      if (pos_ == exponent_start) throw invalid;
      if (negative) exponent = -exponent;
    }
    const std::string_view number = text_.substr(start, pos_ - start);
    double ignored = 0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), ignored);
    // from_chars reports the same error for too large and too small, so overflows() decides;
    // `1e-400` is kept as written.
    if (result.ec == std::errc::result_out_of_range &&
        overflows(digits, integer_digits, exponent)) {
      throw Failure{"number out of range", start};
    }
    return Number{std::string(number)};
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

ParseError to_error(std::string_view text, const Failure& failure) {
  const std::string_view before = text.substr(0, failure.offset);
  const auto line_start = before.rfind('\n');
  const std::size_t column =
      line_start == std::string_view::npos ? before.size() + 1 : before.size() - line_start;
  const auto line = static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n')) + 1;
  return ParseError{failure.description, line, column};
}

}  // namespace

Value::Value(const Value& other) = default;
Value::Value(Value&& other) noexcept = default;
Value& Value::operator=(const Value& other) = default;
Value& Value::operator=(Value&& other) noexcept = default;
Value::~Value() = default;

// A linear scan that returns the first match. The pointer refers into this value and lasts only as
// long as the member stays in place.
const Value* Value::find(std::string_view key) const {
  const Object* object = as_object();
  if (object == nullptr) return nullptr;
  for (const auto& [name, value] : *object) {
    if (name == key) return &value;
  }
  return nullptr;
}

bool operator==(const Value& left, const Value& right) {
  // The variant compares the held type first, then the contents; arrays and objects come back to
  // this operator for their elements.
  return left.data == right.data;
}

std::variant<Value, ParseError> parse(std::string_view text) {
  try {
    return Parser(text).parse_document();
  } catch (const Failure& failure) {
    return to_error(text, failure);
  }
}

}  // namespace json

/*
 * Runs a parameterized terminal capability as a small stack program and returns the bytes it
 * prints. Each call to expand_capability builds one Expansion and runs it once: run copies plain
 * text and hands whatever follows a '%' to code, whose handlers read on from the shared position,
 * move integers over the shared stack and append to the shared output. A handler that returns
 * false ends the run, and the partial output is dropped in favour of nothing. Conditionals need no
 * syntax tree, as %t and %e only move the position forward.
 */
#include "runner/report/terminfo_expand.hpp"

#include <array>
#include <cstdint>
#include <cstdio>  // std::snprintf
#include <limits>
#include <vector>

namespace runner {
namespace {

// Deeper than any real capability needs; a bound keeps hostile ones small.
constexpr std::size_t kMaxStackDepth = 64;
// printf widths and precisions above this are no colour sequence.
constexpr int kMaxFieldWidth = 99;

constexpr std::size_t kParameterCount = 9;

// Good for a single run, since run moves the output away and leaves the position at the end. The
// capability is held as a view, so its bytes must outlive the object.
class Expansion {
 public:
  Expansion(std::string_view capability, std::span<const int> parameters) : text_(capability) {
    // Parameters past the ninth are ignored, and slots left unfilled keep their initial zero.
    for (std::size_t i = 0; i < parameters.size() && i < kParameterCount; ++i) {
      parameters_[i] = parameters[i];
    }
  }

  std::optional<std::string> run() {
    while (pos_ < text_.size()) {
      const char c = text_[pos_++];
      if (c != '%') {
        if (!emit(std::string_view(&c, 1))) return std::nullopt;
      } else if (!code()) {
        return std::nullopt;
      }
    }
    return std::move(out_);
  }

 private:
  // Carries out the code after a '%'; false when the capability is broken.
  bool code() {
    if (pos_ >= text_.size()) return false;
    const char c = text_[pos_++];
    switch (c) {
      case '%':
        return emit("%");
      case 'c': {
        int value = 0;
        if (!pop(value)) return false;
        // Only the low byte is kept. The explicit length of 1 lets a zero byte reach the output
        // too.
        const char byte = static_cast<char>(value);
        return emit(std::string_view(&byte, 1));
      }
      case 's':
      case 'l':
        return false;  // strings are never passed
      case 'p':
        return push_parameter();
      case 'P':
        return store_variable();
      case 'g':
        return load_variable();
      case '\'':
        return push_character();
      case '{':
        return push_constant();
      case 'i':
        // The addition is unsigned so that the largest int wraps instead of overflowing. The
        // change stays in the array: with {1, 2, 3}, a later %p1 pushes 2 and %p2 pushes 3.
        for (const std::size_t i : {0u, 1u}) {
          parameters_[i] = static_cast<int>(static_cast<unsigned>(parameters_[i]) + 1u);
        }
        return true;
      case '!':
      case '~':
        return unary(c);
      // These markers do nothing when executed; skip_branch counts them to find where a branch
      // ends.
      case '?':
      case ';':
        return true;
      case 't': {
        int condition = 0;
        if (!pop(condition)) return false;
        // A false condition resumes just after the matching %e, so an else-if is simply the next
        // condition the main loop evaluates.
        if (condition == 0) skip_branch(true);
        return true;
      }
      case 'e':
        // Reached at the end of a taken branch: the rest is not taken.
        skip_branch(false);
        return true;
      default:
        break;
    }
    if (std::string_view("+-*/m&|^=<>AO").find(c) != std::string_view::npos) return binary(c);
    // The character already read may be a width digit or the conversion itself, so it is put back
    // for formatted_number. An unknown code such as %z fails there, as it is no valid conversion.
    --pos_;
    return formatted_number();
  }

  bool emit(std::string_view bytes) {
    if (out_.size() + bytes.size() > kMaxExpansionSize) return false;
    out_ += bytes;
    return true;
  }

  bool push(int value) {
    if (stack_.size() >= kMaxStackDepth) return false;
    stack_.push_back(value);
    return true;
  }

  bool pop(int& value) {
    if (stack_.empty()) return false;
    value = stack_.back();
    stack_.pop_back();
    return true;
  }

  bool push_parameter() {
    // The digit is checked before it becomes an index: '1' to '9' map to 0 to 8, while '0' would
    // land before the array.
    if (pos_ >= text_.size() || text_[pos_] < '1' || text_[pos_] > '9') return false;
    return push(parameters_[static_cast<std::size_t>(text_[pos_++] - '1')]);
  }

  // The slot of variable `name`: a-z dynamic, A-Z static (both live for one
  // expansion here). Null for any other name.
  int* variable(char name) {
    if (name >= 'a' && name <= 'z') return &dynamic_[static_cast<std::size_t>(name - 'a')];
    if (name >= 'A' && name <= 'Z') return &static_[static_cast<std::size_t>(name - 'A')];
    return nullptr;
  }

  bool store_variable() {
    if (pos_ >= text_.size()) return false;
    int* slot = variable(text_[pos_++]);
    return slot != nullptr && pop(*slot);
  }

  bool load_variable() {
    if (pos_ >= text_.size()) return false;
    const int* slot = variable(text_[pos_++]);
    return slot != nullptr && push(*slot);
  }

  // %'c'
  bool push_character() {
    if (pos_ + 1 >= text_.size() || text_[pos_ + 1] != '\'') return false;
    // The quoted character is taken as it is, so %'%' pushes 37. Going through unsigned char keeps
    // bytes above 127 positive.
    const auto value = static_cast<unsigned char>(text_[pos_]);
    pos_ += 2;
    return push(value);
  }

  // %{n}, n decimal with an optional minus sign.
  bool push_constant() {
    const bool negative = pos_ < text_.size() && text_[pos_] == '-';
    if (negative) ++pos_;
    std::int64_t value = 0;
    std::size_t digits = 0;
    for (; pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9'; ++pos_, ++digits) {
      value = value * 10 + (text_[pos_] - '0');
      // Tested after each digit, so the 64-bit value cannot overflow however long the number is.
      // The sign is applied later, which makes -2147483647 the lowest constant.
      if (value > std::numeric_limits<int>::max()) return false;
    }
    if (digits == 0 || pos_ >= text_.size() || text_[pos_] != '}') return false;
    ++pos_;
    return push(static_cast<int>(negative ? -value : value));
  }

  bool unary(char op) {
    int value = 0;
    if (!pop(value)) return false;
    return push(op == '!' ? static_cast<int>(value == 0) : ~value);
  }

  bool binary(char op) {
    int right = 0;
    int left = 0;
    // The right operand was pushed last and comes off first: %{7}%{2}%- is 7 - 2.
    if (!pop(right) || !pop(left)) return false;
    // Sums, differences and products wrap instead of overflowing.
    const auto a = static_cast<std::uint32_t>(left);
    const auto b = static_cast<std::uint32_t>(right);
    switch (op) {
      case '+':
        return push(static_cast<int>(a + b));
      case '-':
        return push(static_cast<int>(a - b));
      case '*':
        return push(static_cast<int>(a * b));
      case '/':
      case 'm':
        // C++ leaves both cases undefined: a zero divisor, and the smallest int by -1, whose
        // quotient does not fit. The remainder has the same limits and shares the check.
        if (right == 0 || (left == std::numeric_limits<int>::min() && right == -1)) return false;
        return push(op == '/' ? left / right : left % right);
      case '&':
        return push(left & right);
      case '|':
        return push(left | right);
      case '^':
        return push(left ^ right);
      case '=':
        return push(static_cast<int>(left == right));
      case '<':
        return push(static_cast<int>(left < right));
      case '>':
        return push(static_cast<int>(left > right));
      case 'A':
        return push(static_cast<int>(left != 0 && right != 0));
      case 'O':
        return push(static_cast<int>(left != 0 || right != 0));
      default:
        return false;
    }
  }

  // %[[:]flags][width[.precision]](d|o|x|X): a popped number through printf.
  // Without the ':' only '#' and ' ' are flags, as "%-" and "%+" are operators.
  bool formatted_number() {
    // The printf format is rebuilt from checked characters, so it holds exactly one conversion for
    // one number. %:-4d becomes "%-4d", which turns 7 into "7   ".
    std::string format = "%";
    if (pos_ < text_.size() && text_[pos_] == ':') {
      ++pos_;
      while (pos_ < text_.size() &&
             std::string_view("-+# ").find(text_[pos_]) != std::string_view::npos) {
        format += text_[pos_++];
      }
    } else {
      while (pos_ < text_.size() && (text_[pos_] == '#' || text_[pos_] == ' ')) {
        format += text_[pos_++];
      }
    }
    if (!field_number(format)) return false;
    if (pos_ < text_.size() && text_[pos_] == '.') {
      format += text_[pos_++];
      if (!field_number(format)) return false;
    }
    if (pos_ >= text_.size()) return false;
    const char conversion = text_[pos_++];
    if (std::string_view("doxX").find(conversion) == std::string_view::npos) return false;
    format += conversion;
    int value = 0;
    if (!pop(value)) return false;
    std::array<char, 2 * kMaxFieldWidth + 64> buffer{};
    // printf reads a signed int for d but an unsigned one for o, x and X, so the argument's type
    // follows the conversion.
    const int length = conversion == 'd'
                           ? std::snprintf(buffer.data(), buffer.size(), format.c_str(), value)
                           : std::snprintf(buffer.data(), buffer.size(), format.c_str(),
                                           static_cast<unsigned>(value));
    if (length < 0 || static_cast<std::size_t>(length) >= buffer.size()) return false;
    return emit(std::string_view(buffer.data(), static_cast<std::size_t>(length)));
  }

  // Up to two digits of a width or precision, appended to `format`.
  bool field_number(std::string& format) {
    // No digits at all is fine and appends nothing. 100 fails on its third digit, before that
    // digit reaches the format.
    int value = 0;
    for (int digits = 0; pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9';
         ++digits) {
      value = value * 10 + (text_[pos_] - '0');
      if (value > kMaxFieldWidth) return false;
      format += text_[pos_++];
    }
    return true;
  }

  // Moves past the branch not taken: to just after the %e (when `to_else`)
  // or %; that closes the current conditional, skipping nested ones whole.
  // A capability that ends first ends the branch with it.
  void skip_branch(bool to_else) {
    int depth = 0;
    while (pos_ < text_.size()) {
      if (text_[pos_++] != '%' || pos_ >= text_.size()) continue;
      const char c = text_[pos_++];
      if (c == '?') {
        ++depth;
      } else if (c == ';') {
        // Only a %; at depth 0 closes the conditional being skipped. In
        // %?%{0}%t%?%{1}%tA%eB%;%eC%; the inner %e is passed at depth 1 and the skip stops after
        // the outer one, so C is printed.
        if (depth == 0) return;
        --depth;
      } else if (c == 'e' && depth == 0 && to_else) {
        return;
      } else if (c == '\'') {
        pos_ += 2;  // the quoted character could be a '%'
      } else if (c == 'p' || c == 'P' || c == 'g') {
        // This may step past the end of a capability that is cut short, so loops must compare the
        // position with '<' and not with equality.
        ++pos_;
      }
    }
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  std::array<int, kParameterCount> parameters_{};
  std::array<int, 26> dynamic_{};
  std::array<int, 26> static_{};
  std::vector<int> stack_;
  std::string out_;
};

}  // namespace

std::optional<std::string> expand_capability(std::string_view capability,
                                             std::span<const int> parameters) {
  return Expansion(capability, parameters).run();
}

}  // namespace runner

#include "tests/golden_live/unified_diff.hpp"

#include <algorithm>
#include <vector>

#include "tests/golden_live/line_diff.hpp"
#include "text/utf8.hpp"

namespace golden_live {
namespace {

using Kind = LineEdit::Kind;

void append_hex_escape(std::string& out, unsigned char byte) {
  static constexpr char kDigits[] = "0123456789abcdef";
  out += "\\x";
  out += kDigits[byte >> 4];
  out += kDigits[byte & 0xF];
}

// A line number range of one side: "<start>" or "<start>,<count>".
std::string range_text(std::size_t first_index, std::size_t count) {
  const std::size_t start = count == 0 ? first_index : first_index + 1;
  if (count == 1) return std::to_string(start);
  return std::to_string(start) + "," + std::to_string(count);
}

struct Hunk {
  std::size_t first = 0;  // edit indices, end excluded
  std::size_t end = 0;
};

// Changes closer than twice the context share a hunk, as their contexts
// would overlap or touch.
std::vector<Hunk> hunks_of(const std::vector<LineEdit>& edits, std::size_t context) {
  std::vector<Hunk> hunks;
  for (std::size_t i = 0; i < edits.size(); ++i) {
    if (edits[i].kind == Kind::keep) continue;
    const std::size_t first = i > context ? i - context : 0;
    const std::size_t end = std::min(edits.size(), i + 1 + context);
    if (!hunks.empty() && first <= hunks.back().end) {
      hunks.back().end = end;
    } else {
      hunks.push_back({first, end});
    }
  }
  return hunks;
}

// The lines of a difference; those past the first `max_lines` are only
// counted, as a flooded stream's difference has millions.
class DiffLines {
 public:
  explicit DiffLines(const DiffLayout& layout)
      : max_lines_(layout.max_lines), max_line_bytes_(layout.max_line_bytes) {}

  void add(std::string_view line) {
    if (!has_room()) {
      ++hidden_;
      return;
    }
    shown_ += line;
    shown_ += '\n';
    ++shown_count_;
  }

  void add_hunk(const Hunk& hunk, const std::vector<LineEdit>& edits,
                const std::vector<std::string_view>& before,
                const std::vector<std::string_view>& after) {
    std::size_t before_count = 0;
    std::size_t after_count = 0;
    for (std::size_t i = hunk.first; i < hunk.end; ++i) {
      before_count += edits[i].kind != Kind::insert ? 1 : 0;
      after_count += edits[i].kind != Kind::remove ? 1 : 0;
    }
    add("@@ -" + range_text(edits[hunk.first].before, before_count) + " +" +
        range_text(edits[hunk.first].after, after_count) + " @@");
    for (std::size_t i = hunk.first; i < hunk.end; ++i) {
      const LineEdit& edit = edits[i];
      const bool inserted = edit.kind == Kind::insert;
      add_line(edit.kind == Kind::keep ? ' '
               : inserted              ? '+'
                                       : '-',
               inserted ? after[edit.after] : before[edit.before]);
    }
  }

  // The lines shown, then the count of the others.
  std::string text() const {
    if (hidden_ == 0) return shown_;
    return shown_ + "... " + std::to_string(hidden_) +
           " more lines not shown (the difference is cut at " + std::to_string(max_lines_) +
           " lines)\n";
  }

 private:
  bool has_room() const { return shown_count_ < max_lines_; }

  void add_line(char mark, std::string_view line) {
    const bool ends_line = line.ends_with('\n');
    if (ends_line) line.remove_suffix(1);
    const std::size_t shown = shown_length(line);
    if (has_room()) {
      add(mark + visible_line(line.substr(0, shown)));
      if (shown < line.size()) {
        add("\\ " + std::to_string(line.size() - shown) +
            " more bytes of this line not shown (lines are cut at " +
            std::to_string(max_line_bytes_) + " bytes)");
      }
    } else {
      ++hidden_;
      if (shown < line.size()) ++hidden_;
    }
    if (!ends_line) add("\\ No newline at end of file");
  }

  // How much of `line` is shown: all of it, or up to the width, backed off
  // to the start of a UTF-8 sequence so that no character is cut in two.
  std::size_t shown_length(std::string_view line) const {
    if (line.size() <= max_line_bytes_) return line.size();
    std::size_t cut = max_line_bytes_;
    for (int back = 0; back < 3 && cut > 0 && is_continuation(line[cut]); ++back) --cut;
    return is_continuation(line[cut]) ? max_line_bytes_ : cut;
  }

  static bool is_continuation(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
  }

  std::size_t max_lines_;
  std::size_t max_line_bytes_;
  std::string shown_;
  std::size_t shown_count_ = 0;
  std::size_t hidden_ = 0;
};

}  // namespace

std::string visible_line(std::string_view line) {
  const std::size_t trailing_start = line.find_last_not_of(' ') + 1;  // npos + 1 == 0
  std::string out;
  out.reserve(line.size());
  std::size_t at = 0;
  while (at < line.size()) {
    const auto byte = static_cast<unsigned char>(line[at]);
    const std::size_t length = text::utf8_sequence_length(line, at);
    if (byte == '\\') {
      out += "\\\\";
    } else if (byte == '\t') {
      out += "\\t";
    } else if (byte == '\r') {
      out += "\\r";
    } else if (byte < 0x20 || byte == 0x7F || length == 0 ||
               (byte == ' ' && at >= trailing_start)) {
      append_hex_escape(out, byte);
    } else {
      out.append(line.substr(at, length));
      at += length;
      continue;
    }
    ++at;
  }
  return out;
}

std::string unified_diff(std::string_view before, std::string_view after,
                         std::string_view before_name, std::string_view after_name,
                         DiffLayout layout) {
  if (before == after) return "";
  const std::vector<std::string_view> before_lines = split_lines(before);
  const std::vector<std::string_view> after_lines = split_lines(after);
  const std::vector<LineEdit> edits = diff_lines(before_lines, after_lines);
  DiffLines body(layout);
  for (const Hunk& hunk : hunks_of(edits, layout.context))
    body.add_hunk(hunk, edits, before_lines, after_lines);
  return "--- " + std::string(before_name) + "\n+++ " + std::string(after_name) + "\n" +
         body.text();
}

}  // namespace golden_live

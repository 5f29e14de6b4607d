#include "tests/golden_live/line_diff.hpp"

#include <algorithm>

namespace golden_live {
namespace {

using Lines = std::span<const std::string_view>;

// The furthest x reached on each diagonal k = x - y after one round of the
// search, for k in -d..d: the frontier Myers' algorithm keeps.
class Frontier {
 public:
  explicit Frontier(std::ptrdiff_t d) : d_(d), x_(static_cast<std::size_t>(2 * d + 1), 0) {}
  std::ptrdiff_t& operator[](std::ptrdiff_t k) { return x_[static_cast<std::size_t>(k + d_)]; }
  std::ptrdiff_t operator[](std::ptrdiff_t k) const { return x_[static_cast<std::size_t>(k + d_)]; }

 private:
  std::ptrdiff_t d_;
  std::vector<std::ptrdiff_t> x_;
};

// Whether diagonal k of round d is reached by a step down (an insertion) from
// diagonal k + 1 of the round before, rather than right (a removal) from
// k - 1. Ties go down, so that a removal is found first when read forwards.
bool steps_down(const Frontier& previous, std::ptrdiff_t k, std::ptrdiff_t d) {
  return k == -d || (k != d && previous[k - 1] < previous[k + 1]);
}

// Rounds of the search until both ends are reached, or none when that takes
// more than `max_edits`.
std::vector<Frontier> search(Lines a, Lines b, std::ptrdiff_t max_edits) {
  const auto n = static_cast<std::ptrdiff_t>(a.size());
  const auto m = static_cast<std::ptrdiff_t>(b.size());
  std::vector<Frontier> rounds;
  for (std::ptrdiff_t d = 0; d <= std::min(n + m, max_edits); ++d) {
    Frontier frontier(d);
    for (std::ptrdiff_t k = -d; k <= d; k += 2) {
      std::ptrdiff_t x = 0;
      if (d > 0)
        x = steps_down(rounds.back(), k, d) ? rounds.back()[k + 1] : rounds.back()[k - 1] + 1;
      std::ptrdiff_t y = x - k;
      while (x < n && y < m && a[static_cast<std::size_t>(x)] == b[static_cast<std::size_t>(y)]) {
        ++x;
        ++y;
      }
      frontier[k] = x;
      if (x >= n && y >= m) {
        rounds.push_back(std::move(frontier));
        return rounds;
      }
    }
    rounds.push_back(std::move(frontier));
  }
  return {};
}

// Walks the rounds back from the far end, appending the script reversed.
void trace_back(const std::vector<Frontier>& rounds, std::ptrdiff_t x, std::ptrdiff_t y,
                std::size_t offset, std::vector<LineEdit>& reversed) {
  const auto keep = [&](std::ptrdiff_t i, std::ptrdiff_t j) {
    reversed.push_back({LineEdit::Kind::keep, offset + static_cast<std::size_t>(i),
                        offset + static_cast<std::size_t>(j)});
  };
  for (auto d = static_cast<std::ptrdiff_t>(rounds.size()) - 1; d > 0; --d) {
    const Frontier& previous = rounds[static_cast<std::size_t>(d - 1)];
    const std::ptrdiff_t k = x - y;
    const bool down = steps_down(previous, k, d);
    const std::ptrdiff_t start_x = previous[down ? k + 1 : k - 1];
    const std::ptrdiff_t start_y = start_x - (down ? k + 1 : k - 1);
    const std::ptrdiff_t step_x = down ? start_x : start_x + 1;
    while (x > step_x) keep(--x, --y);
    if (down) {
      reversed.push_back({LineEdit::Kind::insert, offset + static_cast<std::size_t>(start_x),
                          offset + static_cast<std::size_t>(start_y)});
    } else {
      reversed.push_back({LineEdit::Kind::remove, offset + static_cast<std::size_t>(start_x),
                          offset + static_cast<std::size_t>(start_y)});
    }
    x = start_x;
    y = start_y;
  }
  while (x > 0) keep(--x, --y);
}

}  // namespace

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::size_t length = end == std::string_view::npos ? text.size() : end + 1;
    lines.push_back(text.substr(0, length));
    text.remove_prefix(length);
  }
  return lines;
}

std::vector<LineEdit> diff_lines(Lines before, Lines after, std::size_t max_edits) {
  // The common start and end are kept as they are, so that the search only
  // spends its rounds on the lines that differ.
  const std::size_t prefix = static_cast<std::size_t>(
      std::mismatch(before.begin(), before.end(), after.begin(), after.end()).first -
      before.begin());
  const std::size_t suffix = static_cast<std::size_t>(
      std::mismatch(before.rbegin(), before.rend() - static_cast<std::ptrdiff_t>(prefix),
                    after.rbegin(), after.rend() - static_cast<std::ptrdiff_t>(prefix))
          .first -
      before.rbegin());
  const Lines a = before.subspan(prefix, before.size() - prefix - suffix);
  const Lines b = after.subspan(prefix, after.size() - prefix - suffix);

  std::vector<LineEdit> edits;
  for (std::size_t i = 0; i < prefix; ++i) edits.push_back({LineEdit::Kind::keep, i, i});
  const std::vector<Frontier> rounds = search(a, b, static_cast<std::ptrdiff_t>(max_edits));
  if (rounds.empty() && !(a.empty() && b.empty())) {
    for (std::size_t i = 0; i < a.size(); ++i)
      edits.push_back({LineEdit::Kind::remove, prefix + i, prefix});
    for (std::size_t j = 0; j < b.size(); ++j)
      edits.push_back({LineEdit::Kind::insert, prefix + a.size(), prefix + j});
  } else {
    std::vector<LineEdit> reversed;
    trace_back(rounds, static_cast<std::ptrdiff_t>(a.size()), static_cast<std::ptrdiff_t>(b.size()),
               prefix, reversed);
    edits.insert(edits.end(), reversed.rbegin(), reversed.rend());
  }
  for (std::size_t i = 0; i < suffix; ++i) {
    edits.push_back({LineEdit::Kind::keep, before.size() - suffix + i, after.size() - suffix + i});
  }
  return edits;
}

}  // namespace golden_live

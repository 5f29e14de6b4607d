#pragma once
/// Test support for the report formats: an output that keeps the text and
/// marks colours, a report writing into it, and descriptors to report on.

#include <string>
#include <string_view>
#include <utility>  // std::exchange

#include "runner/report/report.hpp"

namespace runner::testing {

/// Keeps everything written; colours show as "<red>", resets as "</>".
class StringOutput : public ReportOutput {
 public:
  /// `can_color` false: like a terminal whose description has too few colours.
  explicit StringOutput(bool can_color = true) : can_color_(can_color) {}

  void write(std::string_view text) override { text_ += text; }
  bool set_color(Color color) override {
    if (!can_color_) return false;
    text_ += color_tag(color);
    return true;
  }
  void reset_color() override { text_ += "</>"; }
  void complete() override { ++completions_; }

  /// How often the report said it was whole.
  int completions() const { return completions_; }

  /// The text so far, then empties it.
  std::string take() { return std::exchange(text_, {}); }

  static std::string color_tag(Color color) {
    switch (color) {
      case Color::red:
        return "<red>";
      case Color::green:
        return "<green>";
      case Color::yellow:
        return "<yellow>";
      case Color::cyan:
        return "<cyan>";
    }
    return "<?>";
  }

 private:
  bool can_color_;
  std::string text_;
  int completions_ = 0;
};

/// A report of the format `Report` writing into a StringOutput.
template <class Report>
struct ReportRun {
  explicit ReportRun(const ReportConfig& config, bool can_color = true)
      : output(can_color), report(output, config) {}

  // Reports a result per letter: '.' passed, 'i' ignored, 'F' failed,
  // 'N' failed with a note, 'T' failed the time limit.
  void results(std::string_view letters, const CaseDescriptor& descriptor);

  StringOutput output;
  Report report;
};

inline CaseOutcome unused_case() {
  return CaseOutcome::pass();
}
inline void unused_benchmark(Bencher&) {}

/// A plain case named `name` (which must outlive the descriptor).
inline CaseDescriptor plain_case(std::string_view name) {
  CaseDescriptor descriptor;
  descriptor.name = name;
  descriptor.run = &unused_case;
  return descriptor;
}

inline CaseDescriptor benchmark_entry(std::string_view name) {
  CaseDescriptor descriptor = plain_case(name);
  descriptor.run = nullptr;
  descriptor.bench = &unused_benchmark;
  return descriptor;
}

inline CompletedCase completed(const CaseDescriptor& descriptor, CaseVerdict verdict,
                               std::string output = {}) {
  CompletedCase result;
  result.descriptor = &descriptor;
  result.verdict = std::move(verdict);
  result.output = std::move(output);
  return result;
}

template <class Report>
void ReportRun<Report>::results(std::string_view letters, const CaseDescriptor& descriptor) {
  for (const char letter : letters) {
    CaseVerdict verdict = Passed{};
    if (letter == 'i') verdict = Ignored{};
    if (letter == 'F') verdict = Failed{};
    if (letter == 'N') verdict = FailedWithNote{"why"};
    if (letter == 'T') verdict = FailedTimeLimit{};
    report.on_case_result(completed(descriptor, verdict), RunTally{});
  }
}

}  // namespace runner::testing

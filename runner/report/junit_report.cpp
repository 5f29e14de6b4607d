#include "runner/report/junit_report.hpp"

#include "runner/report/number_text.hpp"
#include "runner/report/report_sections.hpp"
#include "runner/report/xml_text.hpp"

namespace runner {
namespace {

constexpr std::string_view kBlanks = " \t\n\r\f\v";

std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

JunitNames unit_names(std::string_view name) {
  const std::size_t last = name.rfind("::");
  if (last == std::string_view::npos) return {std::string(kTopLevelClass), std::string(name)};
  return {std::string(name.substr(0, last)), std::string(name.substr(last + 2))};
}

// "path/to/file.cpp - item (line 3)": the file is the class, the item the test.
JunitNames doc_example_names(std::string_view name) {
  const std::size_t dash = name.find(" - ");
  if (dash == std::string_view::npos) {
    return {std::string(kTopLevelClass), std::string(trimmed(name))};
  }
  return {std::string(trimmed(name.substr(0, dash))), std::string(trimmed(name.substr(dash + 3)))};
}

// Seconds the case took; 0 when it was not timed.
std::string case_time(const CompletedCase& completed) {
  return plain_seconds(completed.duration.value_or(std::chrono::nanoseconds{0}));
}

// `<testcase classname="CLASS" name="NAME" time="TIME"`, left open.
std::string start_tag(const CompletedCase& completed, std::string_view classname_prefix,
                      const std::string& time) {
  const JunitNames names = junit_names(*completed.descriptor);
  return R"(<testcase classname=")" + std::string(classname_prefix) +
         xml_attribute(names.classname) + R"(" name=")" + xml_attribute(names.name) +
         R"(" time=")" + time + '"';
}

std::string start_tag(const CompletedCase& completed) {
  return start_tag(completed, "", case_time(completed));
}

std::string system_out(const std::string& output) {
  return "<system-out>" + xml_cdata(output) + "</system-out>";
}

std::string failed_case(const CompletedCase& completed, std::string_view failure) {
  std::string element = start_tag(completed) + ">" + std::string(failure);
  if (!completed.output.empty()) element += system_out(completed.output);
  return element + "</testcase>";
}

struct TestcaseElement {
  std::string operator()(const Passed&) const {
    if (completed.output.empty() || !show_output) return start_tag(completed) + "/>";
    return start_tag(completed) + ">" + system_out(completed.output) + "</testcase>";
  }
  std::string operator()(const Failed&) const {
    return failed_case(completed, R"(<failure type="assert"/>)");
  }
  std::string operator()(const FailedWithNote& verdict) const {
    return failed_case(
        completed, R"(<failure message=")" + xml_attribute(verdict.note) + R"(" type="assert"/>)");
  }
  std::string operator()(const FailedTimeLimit&) const {
    return start_tag(completed) + R"(><failure type="timeout"/></testcase>)";
  }
  std::string operator()(const Measured& verdict) const {
    return start_tag(completed, "benchmark::", plain_decimal(verdict.samples.sum_ns)) + " />";
  }
  std::string operator()(const Ignored&) const { return {}; }

  const CompletedCase& completed;
  bool show_output;
};

}  // namespace

JunitNames junit_names(const CaseDescriptor& descriptor) {
  const std::string_view name = descriptor.name;
  switch (descriptor.test_type) {
    case TestType::integration:
      return {"integration", std::string(name)};
    case TestType::unit:
      return unit_names(name);
    case TestType::doc_example:
      return doc_example_names(name);
    case TestType::unknown:
      break;
  }
  return {"unknown", std::string(name)};
}

std::string junit_testcase(const CompletedCase& completed, bool show_output) {
  return std::visit(TestcaseElement{completed, show_output}, completed.verdict);
}

JunitReport::JunitReport(ReportOutput& output, const ReportConfig& config)
    : ReportFormatter(output), show_output_(config.show_output) {}

void JunitReport::on_run_start(std::size_t, std::optional<std::uint64_t>) {
  output().write(R"(<?xml version="1.0" encoding="UTF-8"?>)");
}

void JunitReport::on_case_result(const CompletedCase& completed, const RunTally&) {
  results_.push_back(completed);
}

bool JunitReport::on_run_finish(const RunTally& tally) {
  std::string document = "<testsuites>";
  document += R"(<testsuite name="test" package="test" id="0" errors="0" failures=")" +
              std::to_string(tally.failed) + R"(" tests=")" + std::to_string(tally.total) +
              R"(" skipped=")" + std::to_string(tally.ignored) + R"(" >)";
  for (const CompletedCase& completed : results_)
    document += junit_testcase(completed, show_output_);
  document += "<system-out/><system-err/></testsuite></testsuites>\n";
  results_.clear();
  output().write(document);
  return tally.failed == 0;
}

}  // namespace runner

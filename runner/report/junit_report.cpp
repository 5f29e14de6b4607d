#include "runner/report/junit_report.hpp"

#include <functional>
#include <unordered_map>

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

using Sink = std::function<void(std::string_view)>;

void write_system_out(std::string_view output, const Sink& write) {
  write("<system-out>");
  write_xml_cdata(output, write);
  write("</system-out>");
}

void write_failed_case(const CompletedCase& completed, std::string_view output,
                       std::string_view failure, const Sink& write) {
  write(start_tag(completed) + ">" + std::string(failure));
  if (!output.empty()) write_system_out(output, write);
  write("</testcase>");
}

// Writes one result's element; `output` stands for the case's output.
struct TestcaseElement {
  void operator()(const Passed&) const {
    if (output.empty() || !show_output) return write(start_tag(completed) + "/>");
    write(start_tag(completed) + ">");
    write_system_out(output, write);
    write("</testcase>");
  }
  void operator()(const Failed&) const {
    write_failed_case(completed, output, R"(<failure type="assert"/>)", write);
  }
  void operator()(const FailedWithNote& verdict) const {
    write_failed_case(
        completed, output,
        R"(<failure message=")" + xml_attribute(verdict.note) + R"(" type="assert"/>)", write);
  }
  void operator()(const FailedTimeLimit&) const {
    write(start_tag(completed) + R"(><failure type="timeout"/></testcase>)");
  }
  void operator()(const Measured& verdict) const {
    write(start_tag(completed, "benchmark::", plain_decimal(verdict.samples.sum_ns)) + " />");
  }
  void operator()(const Ignored&) const {}

  const CompletedCase& completed;
  std::string_view output;
  bool show_output;
  const Sink& write;
};

void write_testcase(const CompletedCase& completed, std::string_view output, bool show_output,
                    const Sink& write) {
  std::visit(TestcaseElement{completed, output, show_output, write}, completed.verdict);
}

// The output of each case the tally names, by descriptor.
std::unordered_map<const CaseDescriptor*, std::string_view> outputs_in(const RunTally& tally) {
  std::unordered_map<const CaseDescriptor*, std::string_view> outputs;
  for (const std::vector<ReportedCase>* list : {&tally.successes, &tally.failures}) {
    for (const ReportedCase& reported : *list)
      outputs.emplace(reported.descriptor, reported.output);
  }
  return outputs;
}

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
  std::string element;
  write_testcase(completed, completed.output, show_output,
                 [&](std::string_view text) { element += text; });
  return element;
}

JunitReport::JunitReport(ReportOutput& output, const ReportConfig& config)
    : ReportFormatter(output), show_output_(config.show_output) {}

void JunitReport::on_run_start(std::size_t, std::optional<std::uint64_t>) {
  output().write(R"(<?xml version="1.0" encoding="UTF-8"?>)");
}

void JunitReport::on_case_result(const CompletedCase& completed, const RunTally&) {
  // Without its output, which the tally keeps until the run finishes.
  results_.push_back({completed.position, completed.descriptor, completed.verdict,
                      completed.duration, std::string()});
}

std::string junit_interrupted_testcase(const CaseDescriptor& descriptor) {
  const JunitNames names = junit_names(descriptor);
  return R"(<testcase classname=")" + xml_attribute(names.classname) + R"(" name=")" +
         xml_attribute(names.name) +
         R"(" time="0"><failure message="still running when the run was interrupted" )"
         R"(type="interrupted"/></testcase>)";
}

bool JunitReport::on_run_finish(const RunTally& tally) {
  write_document(tally, 0, "");
  return tally.failed == 0;
}

void JunitReport::on_run_interrupted(const RunTally& tally,
                                     std::span<const CaseDescriptor* const> still_running) {
  std::string elements;
  for (const CaseDescriptor* descriptor : still_running) {
    elements += junit_interrupted_testcase(*descriptor);
  }
  write_document(tally, still_running.size(), elements);
}

void JunitReport::write_document(const RunTally& tally, std::size_t extra_failures,
                                 const std::string& extra_elements) {
  const Sink write = [this](std::string_view text) { output().write(text); };
  write(R"(<testsuites><testsuite name="test" package="test" id="0" errors="0" failures=")" +
        std::to_string(tally.failed + extra_failures) + R"(" tests=")" +
        std::to_string(tally.total) + R"(" skipped=")" + std::to_string(tally.ignored) + R"(" >)");
  const auto outputs = outputs_in(tally);
  for (const CompletedCase& completed : results_) {
    const auto found = outputs.find(completed.descriptor);
    write_testcase(completed, found == outputs.end() ? std::string_view() : found->second,
                   show_output_, write);
  }
  write(extra_elements);
  write("<system-out/><system-err/></testsuite></testsuites>\n");
  results_.clear();
  output().complete();
}

}  // namespace runner

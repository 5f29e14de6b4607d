/*
 * Turns the events of a run into one JUnit document. The start event writes the XML declaration at
 * once; results are then only stored, because the suite's opening tag carries counts that are
 * known at the end. Finish, interruption and crash all end in write_document, which pairs each
 * stored result with its output from the tally, using the descriptor's address as the key, and
 * then drops the results. Elements are written through an XmlSink, so the same functions can fill
 * a string or go straight to the report's output.
 */
#include "runner/report/junit_report.hpp"

#include <functional>
#include <unordered_map>

#include "runner/report/junit_failure.hpp"
#include "runner/report/number_text.hpp"
#include "runner/report/report_sections.hpp"
#include "runner/report/xml_text.hpp"

namespace runner {
namespace {

constexpr std::string_view kBlanks = " \t\n\r\f\v";

// The result is a view into the text passed in. Text of blanks alone returns early, since substr
// would throw if it were given npos as its start.
std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// Splits at the last "::", so "parser::tokens::splits" gives class "parser::tokens" and name
// "splits". A name without "::" gets the top-level class.
JunitNames unit_names(std::string_view name) {
  const std::size_t last = name.rfind("::");
  if (last == std::string_view::npos) return {std::string(kTopLevelClass), std::string(name)};
  return {std::string(name.substr(0, last)), std::string(name.substr(last + 2))};
}

// "path/to/file.cpp - item (line 3)": the file is the class, the item the test.
JunitNames doc_example_names(std::string_view name) {
  // The first " - " is the separator and later ones stay in the item: "a.cpp - b - c" gives
  // "a.cpp" and "b - c".
  const std::size_t dash = name.find(" - ");
  if (dash == std::string_view::npos) {
    return {std::string(kTopLevelClass), std::string(trimmed(name))};
  }
  return {std::string(trimmed(name.substr(0, dash))), std::string(trimmed(name.substr(dash + 3)))};
}

// What the document shows beyond the results: passed cases' output, and
// the detail for the readers of a CI system.
struct Form {
  bool show_output;
  bool detail;
};

// `<testcase classname="CLASS" name="NAME" time="TIME"`, left open; with
// the detail also the place the case failed at, or was registered at.
std::string start_tag(const CaseDescriptor& descriptor, std::string_view classname_prefix,
                      const std::string& time, const std::optional<FailurePlace>& place) {
  // The prefix and the time are inserted as they are, so callers must pass text that needs no
  // escaping; names and file are escaped here. The caller also has to close the tag, with ">" or a
  // form of "/>".
  const JunitNames names = junit_names(descriptor);
  std::string tag = R"(<testcase classname=")" + std::string(classname_prefix) +
                    xml_attribute(names.classname) + R"(" name=")" + xml_attribute(names.name) +
                    R"(" time=")" + time + '"';
  if (place) {
    tag += R"( file=")" + xml_attribute(place->file) + R"(" line=")" + std::to_string(place->line) +
           '"';
  }
  return tag;
}

// Seconds the case took: with the detail always its real duration, else 0
// when it was not timed.
std::string case_time(const CompletedCase& completed, const Form& form) {
  if (form.detail) return plain_seconds(completed.elapsed);
  return plain_seconds(completed.duration.value_or(std::chrono::nanoseconds{0}));
}

// Without the detail the result is empty, which makes start_tag leave out file and line. With it,
// a case that has failure facts shows the place they give, and any other case the place it was
// registered at.
std::optional<FailurePlace> shown_place(const CompletedCase& completed, const Form& form) {
  if (!form.detail) return std::nullopt;
  if (const std::optional<FailureFacts> facts = failure_facts(completed)) return facts->place;
  return registered_place(*completed.descriptor);
}

std::string start_tag(const CompletedCase& completed, const Form& form) {
  return start_tag(*completed.descriptor, "", case_time(completed, form),
                   shown_place(completed, form));
}

// Writes the element even for empty output; a caller that wants none in that case must check
// first.
void write_system_out(std::string_view output, const XmlSink& write) {
  write("<system-out>");
  write_xml_cdata(output, write);
  write("</system-out>");
}

// The failure of `completed` as the document shows it: with the detail its
// message and body, else `plain`.
JunitFailureElement failure_element(const CompletedCase& completed, const Form& form,
                                    JunitFailureElement plain) {
  if (!form.detail) return plain;
  // The facts are dereferenced unchecked, so failure_facts must have an answer for each verdict
  // that gets here with the detail on: Failed, FailedWithNote and FailedTimeLimit. A crash comes
  // with the detail off and returns above.
  return detailed_failure(*failure_facts(completed));
}

// Each attempt that failed before `completed` (RUNNER_RETRIES), as Maven
// Surefire writes them: `flakyFailure` when the case passed in the end,
// else `rerunFailure`; each with the failure's first line as its message,
// the whole failure as its stack trace, and what the attempt printed.
void write_earlier_attempts(const CompletedCase& completed, const XmlSink& write) {
  const std::string_view name = completed.is_flaky() ? "flakyFailure" : "rerunFailure";
  for (const CompletedCase& earlier : completed.earlier_attempts) {
    const std::optional<FailureFacts> facts = failure_facts(earlier);
    // An earlier attempt without failure facts has nothing to show and is left out.
    if (!facts) continue;
    JunitFailureElement element = detailed_failure(*facts);
    element.name = name;
    // Wraps the detailed body instead of replacing it: the old callback is moved into the new one,
    // which runs it between the stack trace tags. The attempt is captured by reference, which
    // holds because write_junit_failure runs the callback before this loop step ends.
    element.content = [body = std::move(element.content), &earlier](const XmlSink& sink) {
      sink("<stackTrace>");
      body(sink);
      sink("</stackTrace>");
      write_system_out(earlier.output, sink);
      sink("<system-err/>");
    };
    write_junit_failure(element, write);
  }
}

// The order inside the element is fixed here: the final failure, the earlier attempts, then the
// output of the last attempt if there is any.
void write_failed_case(const CompletedCase& completed, std::string_view output, const Form& form,
                       JunitFailureElement failure, const XmlSink& write) {
  write(start_tag(completed, form) + ">");
  write_junit_failure(failure_element(completed, form, std::move(failure)), write);
  write_earlier_attempts(completed, write);
  if (!output.empty()) write_system_out(output, write);
  write("</testcase>");
}

// Writes one result's element; `output` stands for the case's output.
struct TestcaseElement {
  void operator()(const Passed&) const {
    const bool shows_output = !output.empty() && form.show_output;
    // A flaky case needs an open element even when its output is hidden or empty, because its
    // earlier attempts are written inside.
    if (!shows_output && !completed.is_flaky()) return write(start_tag(completed, form) + "/>");
    write(start_tag(completed, form) + ">");
    write_earlier_attempts(completed, write);
    if (shows_output) write_system_out(output, write);
    write("</testcase>");
  }
  // The type and message given by the three failed verdicts are those of the plain form; with the
  // detail, failure_element uses the facts instead.
  void operator()(const Failed&) const {
    write_failed_case(completed, output, form, {.type = "assert"}, write);
  }
  void operator()(const FailedWithNote& verdict) const {
    write_failed_case(completed, output, form, {.type = "assert", .message = verdict.note}, write);
  }
  void operator()(const FailedTimeLimit&) const {
    // Passes empty output whatever the case printed, so no system-out element follows the failure.
    write_failed_case(completed, {}, form, {.type = "timeout"}, write);
  }
  void operator()(const Measured& verdict) const {
    const std::string time =
        form.detail ? plain_seconds(completed.elapsed) : plain_decimal(verdict.samples.sum_ns);
    write(start_tag(*completed.descriptor, "benchmark::", time, shown_place(completed, form)) +
          " />");
  }
  // Listed only with the detail, with its reason.
  void operator()(const Ignored&) const {
    if (!form.detail) return;
    // The reason may be null, and then the skipped element has no message attribute.
    const char* reason = completed.descriptor->ignore_message;
    write(start_tag(completed, form) + "><skipped" +
          (reason != nullptr ? R"( message=")" + xml_attribute(reason) + '"' : std::string()) +
          "/></testcase>");
  }

  const CompletedCase& completed;
  std::string_view output;
  const Form& form;
  const XmlSink& write;
};

// The visitor is built from references and views and lives only for this call, so nothing in it
// may be kept. An ignored case without the detail writes nothing at all.
void write_testcase(const CompletedCase& completed, std::string_view output, const Form& form,
                    const XmlSink& write) {
  std::visit(TestcaseElement{completed, output, form, write}, completed.verdict);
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

// Only unit and documentation names are split; an integration case keeps its whole name, so "a::b"
// stays "a::b". The last return serves the unknown type.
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

// Takes the output from the result itself, unlike the report, which looks it up in the tally.
std::string junit_testcase(const CompletedCase& completed, bool show_output, bool detail) {
  std::string element;
  write_testcase(completed, completed.output, Form{show_output, detail},
                 [&](std::string_view text) { element += text; });
  return element;
}

JunitReport::JunitReport(ReportOutput& output, const ReportConfig& config)
    : ReportFormatter(output), show_output_(config.show_output), detail_(config.junit_detail) {}

// No line end follows the declaration, so the document written later continues on the same line.
// The count and the seed are not shown.
void JunitReport::on_run_start(std::size_t, std::optional<std::uint64_t>) {
  output().write(R"(<?xml version="1.0" encoding="UTF-8"?>)");
}

void JunitReport::on_case_start(const CaseDescriptor& descriptor) {
  // Assigning through the index restarts the clock if the same case starts again, where an insert
  // would keep the older time.
  if (detail_) started_[&descriptor] = std::chrono::steady_clock::now();
}

void JunitReport::on_case_result(const CompletedCase& completed, const RunTally&) {
  // Without its output, which the tally keeps until the run finishes.
  CompletedCase kept{completed.position, completed.descriptor, completed.verdict,
                     completed.duration, std::string()};
  // These fields are not among those set in the braces above; leaving one out would lose it from
  // the document, as the original result is not kept.
  kept.elapsed = completed.elapsed;
  kept.failure = completed.failure;
  kept.earlier_attempts = completed.earlier_attempts;  // written whole, output and all
  results_.push_back(std::move(kept));
  // A case with a result no longer runs, so its start time goes. Without the detail the map is
  // empty and this does nothing.
  started_.erase(completed.descriptor);
}

std::string junit_interrupted_testcase(const CaseDescriptor& descriptor,
                                       std::optional<std::chrono::nanoseconds> running_for) {
  const FailureFacts facts = interrupted_facts(descriptor);
  std::string element;
  const XmlSink write = [&](std::string_view text) { element += text; };
  // The presence of a running time chooses the form. Without one the element has time 0, no place,
  // and the whole text as its message; with one it has the real time, the place and a detailed
  // body.
  if (!running_for) {
    write(start_tag(descriptor, "", "0", std::nullopt) + ">");
    write_junit_failure({.type = facts.type, .message = facts.text}, write);
  } else {
    write(start_tag(descriptor, "", plain_seconds(*running_for), facts.place) + ">");
    write_junit_failure(detailed_failure(facts), write);
  }
  write("</testcase>");
  return element;
}

bool JunitReport::on_run_finish(const RunTally& tally) {
  write_document(tally, 0, "");
  return tally.succeeded();
}

void JunitReport::on_run_interrupted(const RunTally& tally,
                                     std::span<const CaseDescriptor* const> still_running) {
  std::string elements;
  // Read once, so that the running times of all the cases are measured up to the same moment.
  const auto now = std::chrono::steady_clock::now();
  for (const CaseDescriptor* descriptor : still_running) {
    std::optional<std::chrono::nanoseconds> running_for;
    if (detail_) {
      const auto started = started_.find(descriptor);
      // A case with no recorded start gets 0 rather than no value, which keeps it in the detailed
      // form.
      running_for = started == started_.end() ? std::chrono::nanoseconds{0} : now - started->second;
    }
    elements += junit_interrupted_testcase(*descriptor, running_for);
  }
  write_document(tally, still_running.size(), elements);
}

void JunitReport::on_run_crashed(const RunTally& tally, const CompletedCase& crashed,
                                 std::span<const CaseDescriptor* const> still_running) {
  std::string elements;
  const XmlSink write = [&](std::string_view text) { elements += text; };
  // Kept in a named string because the failure element only holds a view of its message, which
  // must last until the element is written.
  const std::string note = std::holds_alternative<FailedWithNote>(crashed.verdict)
                               ? std::get<FailedWithNote>(crashed.verdict).note
                               : std::string("crashed");
  // In the plain form, detail or not: the crash is its own category.
  write_failed_case(crashed, crashed.output, Form{show_output_, false},
                    {.type = "crash", .message = note}, write);
  for (const CaseDescriptor* descriptor : still_running) {
    // No running time is passed, so these cases take the plain form even when the detail is on.
    elements += junit_interrupted_testcase(*descriptor, std::nullopt);
  }
  // The tally is taken not to count the crashed case or those still running: with no earlier
  // failure and two cases running, the document reports 0 + 1 + 2 = 3 failures.
  write_document(tally, 1 + still_running.size(), elements);
}

void JunitReport::write_document(const RunTally& tally, std::size_t extra_failures,
                                 const std::string& extra_elements) {
  const XmlSink write = [this](std::string_view text) { output().write(text); };
  // Only the failure count is raised by the extra cases. The total is written as the tally has it,
  // so it must already include the cases that did not finish.
  write(R"(<testsuites><testsuite name="test" package="test" id="0" errors="0" failures=")" +
        std::to_string(tally.failed + extra_failures) + R"(" tests=")" +
        std::to_string(tally.total) + R"(" skipped=")" + std::to_string(tally.ignored) + R"(" >)");
  const auto outputs = outputs_in(tally);
  for (const CompletedCase& completed : results_) {
    // A result the tally has no output for is written with an empty one, and so without a
    // system-out element of its own.
    const auto found = outputs.find(completed.descriptor);
    write_testcase(completed, found == outputs.end() ? std::string_view() : found->second,
                   Form{show_output_, detail_}, write);
  }
  write(extra_elements);
  write("<system-out/><system-err/></testsuite></testsuites>\n");
  // Without this, a second finish on the same report would write the old results again.
  results_.clear();
  output().complete();
}

}  // namespace runner

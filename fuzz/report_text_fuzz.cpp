// What a case printed, and a failure note, as any bytes: the JUnit document
// the report writes is well-formed XML on one line whose consumer reads back
// exactly the decoded text, also with the detail for CI readers around a
// failure message of those bytes, and every JSON event line is one JSON
// object whose "stdout" and "message" read back exactly the decoded text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>  // std::abort
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "fuzz/xml_reader.hpp"
#include "json/json_reader.hpp"
#include "runner/report/json_report.hpp"
#include "runner/report/junit_report.hpp"
#include "text/utf8.hpp"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

class StringOutput : public runner::ReportOutput {
 public:
  void write(std::string_view text) override { text_ += text; }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

const runner::CaseDescriptor kCase = [] {
  runner::CaseDescriptor descriptor;
  descriptor.name = "fuzzed_case";
  return descriptor;
}();

void check_junit(std::string_view output, std::string_view note) {
  StringOutput text;
  runner::JunitReport report(text, {.show_output = true});
  runner::RunTally tally;
  report.on_run_start(2, std::nullopt);
  report.on_case_result(
      {0, &kCase, runner::FailedWithNote{std::string(note)}, std::nullopt, std::string(output)},
      tally);
  report.on_case_result({1, &kCase, runner::Failed{}, std::nullopt, std::string(output)}, tally);
  tally.total = 2;
  tally.failed = 2;
  // The run loop keeps the failures' outputs in the tally, where the report
  // reads them when the run finishes.
  tally.failures = {{&kCase, std::string(output), std::string(note)},
                    {&kCase, std::string(output)}};
  report.on_run_finish(tally);

  const std::string& document = text.text();
  require(document.find('\n') == document.size() - 1);
  require(document.find('\r') == std::string::npos);
  const auto root = fuzz::read_xml(document);
  require(root && root->name == "testsuites");
  const fuzz::XmlElement* suite = root->find("testsuite");
  require(suite != nullptr);
  const std::string expected_output = text::xml_lossy(output);
  std::size_t cases = 0;
  for (const fuzz::XmlElement& testcase : suite->children) {
    if (testcase.name != "testcase") continue;
    ++cases;
    const fuzz::XmlElement* failure = testcase.find("failure");
    require(failure != nullptr);
    if (cases == 1) require(failure->attributes.at("message") == text::xml_lossy(note));
    const fuzz::XmlElement* printed = testcase.find("system-out");
    require(printed ? printed->text == expected_output : expected_output.empty());
  }
  require(cases == 2);
}

// With the detail for CI readers, a failure's message is one line that its
// text starts with, whatever bytes the failure held.
void check_junit_detail(std::string_view message) {
  StringOutput text;
  runner::JunitReport report(text, {.junit_detail = true});
  runner::RunTally tally;
  runner::CompletedCase failed{0, &kCase, runner::Failed{}, std::nullopt, ""};
  failed.failure = runner::CaseFailure{std::make_shared<const std::string>(message), std::nullopt};
  report.on_run_start(1, std::nullopt);
  report.on_case_result(failed, tally);
  tally.total = 1;
  tally.failed = 1;
  tally.failures = {{&kCase, ""}};
  report.on_run_finish(tally);

  const std::string& document = text.text();
  require(document.find('\n') == document.size() - 1);
  const auto root = fuzz::read_xml(document);
  require(root && root->name == "testsuites");
  const fuzz::XmlElement* suite = root->find("testsuite");
  require(suite != nullptr);
  const fuzz::XmlElement* testcase = suite->find("testcase");
  require(testcase != nullptr);
  const fuzz::XmlElement* failure = testcase->find("failure");
  require(failure != nullptr);
  const std::string& first_line = failure->attributes.at("message");
  require(first_line.find_first_of("\r\n") == std::string::npos);
  require(failure->text.starts_with(first_line + "\n"));
  require(failure->text.ends_with(text::xml_lossy(message)));
}

void check_json(std::string_view output, std::string_view note) {
  StringOutput text;
  runner::JsonReport report(text, runner::ReportConfig{});
  report.on_case_result(
      {0, &kCase, runner::FailedWithNote{std::string(note)}, std::nullopt, std::string(output)},
      runner::RunTally{});
  const std::string& line = text.text();
  require(!line.empty() && line.find('\n') == line.size() - 1);
  const auto parsed = json::parse(line);
  const auto* event = std::get_if<json::Value>(&parsed);
  require(event != nullptr && event->is_object());
  const json::Value* printed = event->find("stdout");
  const std::string expected_output = text::utf8_lossy(output);
  require(printed ? *printed->as_string() == expected_output : expected_output.empty());
  const json::Value* message = event->find("message");
  require(message != nullptr && *message->as_string() == text::utf8_lossy(note));
}

}  // namespace

// The input is the output, then a NUL byte and the note: the note is what
// follows the last NUL byte (none: no note).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t split = bytes.rfind('\0');
  const std::string_view output = bytes.substr(0, split);
  const std::string_view note = split == std::string_view::npos ? "" : bytes.substr(split + 1);
  check_junit(output, note);
  check_junit_detail(bytes);
  check_json(output, note);
  return 0;
}

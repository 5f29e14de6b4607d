/*
 * Pins down the exact wording of the JSON failure reports and the edge cases of the value lookups.
 * Inputs are written as JSON text and read by `parsed` or `parse_error`, which flag a row whose
 * text does not suit the test. Failing calls run inside `failure_of`, which yields the failure
 * message for comparison, while the two tests on source locations catch `CheckFailure` themselves
 * to read its line. Most tests loop over a table and stream the input into the assertion, so that
 * a failure names its row.
 */
#include "tests/golden_live/json_checks.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/golden_live/testing_support.hpp"

namespace golden_live {
namespace {

json::Value parsed(std::string_view text) {
  auto result = json::parse(text);
  // `ADD_FAILURE` records the problem without ending the test, so a default value is returned and
  // the remaining rows still run.
  if (auto* error = std::get_if<json::ParseError>(&result)) {
    ADD_FAILURE() << "test input does not parse: " << text << ": " << error->description;
    return {};
  }
  return std::get<json::Value>(std::move(result));
}

// The counterpart of `parsed` for text that has to be refused; text that parses is itself recorded
// as a test failure.
json::ParseError parse_error(std::string_view text) {
  auto result = json::parse(text);
  if (auto* error = std::get_if<json::ParseError>(&result)) return *error;
  ADD_FAILURE() << "test input parses: " << text;
  return {};
}

using test_support::failure_of;

TEST(JsonDebugDescription, RendersEveryKindOfValue) {
  const struct {
    std::string_view json;
    std::string_view rendering;
  } cases[] = {
      {"null", "Null"},
      {"true", "Bool(true)"},
      {"false", "Bool(false)"},
      {"3", "Number(3)"},
      {"-1.50e+3", "Number(-1.50e+3)"},  // as written, not normalised
      {R"("auto")", R"(String("auto"))"},
      {R"("say \"hi\"\n\\")", R"(String("say \"hi\"\n\\"))"},
      {R"("\u00e9\u2192")", "String(\"\u00e9\u2192\")"},
      {"[]", "Array []"},
      {R"(["a",null])", R"(Array [String("a"), Null])"},
      {"{}", "Object {}"},
      {R"({"kind":"resolve"})", R"(Object {"kind": String("resolve")})"},
      {R"({"k\"ey":[1,{"x":false,"y":[]}],"z":{}})",
       R"(Object {"k\"ey": Array [Number(1), Object {"x": Bool(false), "y": Array []}], "z": Object {}})"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(json::debug_description(parsed(c.json)), c.rendering) << c.json;
  }
}

TEST(JsonDebugDescription, ParseErrorInBothForms) {
  // Built by hand rather than by the reader, so both forms are checked against known numbers. The
  // quotes in the description show the difference: the debug form escapes them, the sentence
  // leaves them as they are.
  const json::ParseError error{"trailing \"characters\"", 2, 17};
  EXPECT_EQ(json::debug_description(error),
            R"(Error("trailing \"characters\"", line: 2, column: 17))");
  EXPECT_EQ(error_sentence(error), "trailing \"characters\" at line 2 column 17");
}

TEST(JsonStep, BlankSpaceAroundTheValueIsIgnored) {
  const json::Value expected = parsed(R"({"kind":"auto","id":"doyle"})");
  for (std::string_view out : {
           "{\"kind\":\"auto\",\"id\":\"doyle\"}",
           "\n\n  {\"kind\":\"auto\",\"id\":\"doyle\"}\n",
           // No-break space, ideographic space, next line: Unicode white space.
           "\u00a0\u3000{\"kind\":\"auto\",\"id\":\"doyle\"}\u0085\r\n",
       }) {
    // The step decides only how a failure is worded, so both kinds have to give the same value on
    // good output.
    EXPECT_EQ(parse_stdout_json(out, JsonStep::labelled("valid JSON on auto")), expected) << out;
    EXPECT_EQ(parse_stdout_json(out, JsonStep::showing_stdout()), expected) << out;
  }
}

// Output that is not exactly one value fails in both report forms: the
// labelled one names the reader's error; the other adds the whole output.
TEST(JsonStep, OutputThatIsNotOneValueFailsInBothForms) {
  const struct {
    std::string_view out;
    std::string_view trimmed;       // what the reader is given
    std::string_view shown_stdout;  // the decoded output, quoted
  } cases[] = {
      {"", "", R"("")"},
      {" \n", "", R"(" \n")"},
      {"{\"kind\":\"auto\"}\n{\"kind\":\"pick\"}\n", "{\"kind\":\"auto\"}\n{\"kind\":\"pick\"}",
       R"("{\"kind\":\"auto\"}\n{\"kind\":\"pick\"}\n")"},
      {"\n\"unterminated", "\"unterminated", R"("\n\"unterminated")"},
      // Invalid UTF-8 is replaced before parsing; the report shows U+FFFD.
      {"\xff{}", "\ufffd{}", "\"\ufffd{}\""},
      {"\t{\"a\":1}\x01", "{\"a\":1}\x01", R"("\t{\"a\":1}\u{1}")"},
  };
  for (const auto& c : cases) {
    // The expected error comes from the reader itself, so the rows do not repeat its wording. Line
    // and column therefore count from the start of the trimmed text, not of the raw output.
    const json::ParseError error = parse_error(c.trimmed);
    EXPECT_EQ(
        failure_of([&] { parse_stdout_json(c.out, JsonStep::labelled("valid JSON on pick")); }),
        "valid JSON on pick: " + json::debug_description(error))
        << c.out;
    EXPECT_EQ(
        failure_of([&] { parse_stdout_json(c.out, JsonStep::showing_stdout()); }),
        "invalid JSON: " + error_sentence(error) + " \u2014 stdout: " + std::string(c.shown_stdout))
        << c.out;
  }
}

TEST(JsonStep, HostileNestingFailsCleanly) {
  // One hundred thousand open brackets, far past the reader's limit; the case has to end in an
  // ordinary parse error and not exhaust the stack.
  const std::string deep(100'000, '[');
  const std::string message =
      failure_of([&] { parse_stdout_json(deep, JsonStep::labelled("valid JSON on resolve")); });
  // `rfind` from position 0 can match only at the start, so a result of 0 means the message has
  // this prefix. The column is left out because it depends on where the reader stops.
  EXPECT_EQ(
      message.rfind("valid JSON on resolve: Error(\"recursion limit exceeded\", line: 1, ", 0), 0u)
      << message;
}

TEST(JsonStep, FailurePointsAtTheCallersLine) {
  // The call must stay exactly two lines below this one; a line added or removed between them
  // breaks the expected number.
  const unsigned line = __LINE__ + 2;
  try {
    parse_stdout_json("nope", JsonStep::showing_stdout());
    // Reached only when the call above did not throw; without it the test would pass with nothing
    // checked.
    ADD_FAILURE() << "no failure";
  } catch (const runner::CheckFailure& failure) {
    EXPECT_EQ(failure.where().line, line);
  }
}

TEST(ValueOperations, MemberIsNullUnlessAnObjectHasIt) {
  const json::Value object = parsed(R"({"kind":"auto","error":null,"n":3})");
  EXPECT_EQ(member(object, "kind"), parsed(R"("auto")"));
  EXPECT_EQ(member(object, "n"), parsed("3"));
  EXPECT_TRUE(member(object, "missing").is_null());
  EXPECT_TRUE(member(parsed(R"(["kind"])"), "kind").is_null());
  EXPECT_TRUE(member(parsed(R"("kind")"), "kind").is_null());
  // The shared Null can itself be searched, so a chain through a missing member ends in Null
  // again.
  EXPECT_TRUE(member(member(object, "missing"), "deeper").is_null());
}

TEST(ValueOperations, OnlyAStringEqualsAText) {
  const struct {
    std::string_view json;
    std::string_view text;
    bool equal;
  } cases[] = {
      {R"("auto")", "auto", true},
      {R"("")", "", true},
      {R"("auto ")", "auto", false},
      {R"("Auto")", "auto", false},
      {"3", "3", false},
      {"null", "null", false},
      {"null", "", false},
      {"true", "true", false},
      {R"(["auto"])", "auto", false},
      {R"({"auto":1})", "auto", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(equals_text(parsed(c.json), c.text), c.equal) << c.json << " vs " << c.text;
    // The first character tells whether a row is a JSON string, which holds only while the rows
    // are non-empty and have no leading white space.
    EXPECT_EQ(is_text(parsed(c.json)), c.json.front() == '"') << c.json;
  }
}

TEST(ValueOperations, HasKeyCountsAMemberHoldingNull) {
  const json::Value object = parsed(R"({"kind":"all-live","body_addendum":null})");
  EXPECT_TRUE(has_key(object, "body_addendum"));
  EXPECT_TRUE(has_key(object, "kind"));
  EXPECT_FALSE(has_key(object, "options"));
  EXPECT_FALSE(has_key(parsed(R"(["body_addendum"])"), "body_addendum"));
  EXPECT_FALSE(has_key(parsed("null"), "body_addendum"));
}

TEST(ValueOperations, RequireArrayFailsWithItsLabelAlone) {
  const json::Value output = parsed(R"({"options":[{"label":"a"},{"label":"b"}],"other":{}})");
  EXPECT_EQ(require_array(member(output, "options"), "options array").size(), 2u);
  // `other` is present but holds an object, and `missing` yields Null; both have to give the same
  // report.
  for (std::string_view key : {"other", "missing"}) {
    EXPECT_EQ(failure_of([&] { require_array(member(output, key), "options array"); }),
              "options array");
  }
}

TEST(ValueOperations, RequireTextFailsWithTheMissingValueReport) {
  // Takes the report from an empty optional instead of spelling it out, so `require_text` is held
  // to the same wording as `require_value`.
  const std::string absent = failure_of([] { runner::require_value(std::optional<int>{}); });
  const json::Value output = parsed(R"({"description":"3 hours ago","n":3})");
  EXPECT_EQ(require_text(member(output, "description")), "3 hours ago");
  for (std::string_view key : {"n", "missing"}) {
    EXPECT_EQ(failure_of([&] { require_text(member(output, key)); }), absent);
  }
}

TEST(CheckTextEq, ReportsTheFoundValueAsJsonAndTheExpectedTextQuoted) {
  const json::Value output = parsed(R"({"kind":"pick","n":3,"id":"doyle"})");
  // The checks are stored and run later in the loop; they capture `output` by reference, which is
  // fine as it outlives the table. `(no failure)` is what `failure_of` is expected to give when
  // nothing is thrown.
  const struct {
    std::function<void()> check;
    std::string_view message;
  } cases[] = {
      {[&] { check_text_eq(member(output, "id"), "doyle"); }, "(no failure)"},
      {[&] { check_text_eq(member(output, "id"), "doyle", "unused"); }, "(no failure)"},
      {[&] { check_text_eq(member(output, "missing"), "auto"); },
       "assertion `left == right` failed\n  left: Null\n right: \"auto\""},
      {[&] { check_text_eq(member(output, "n"), "3"); },
       "assertion `left == right` failed\n  left: Number(3)\n right: \"3\""},
      {[&] {
         check_text_eq(member(output, "kind"), "all-live",
                       "every known agent online \u2192 all-live");
       },
       "assertion `left == right` failed: every known agent online \u2192 all-live\n"
       "  left: String(\"pick\")\n right: \"all-live\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(failure_of(c.check), c.message);
  }
}

TEST(CheckTextEq, FailurePointsAtTheCallersLine) {
  // The same spacing rule applies here: the check has to stay two lines below. The location is a
  // default argument, so it is taken where `check_text_eq` is called and must be passed on
  // unchanged to the runner.
  const unsigned line = __LINE__ + 2;
  try {
    check_text_eq(parsed("null"), "auto");
    ADD_FAILURE() << "no failure";
  } catch (const runner::CheckFailure& failure) {
    EXPECT_EQ(failure.where().line, line);
  }
}

}  // namespace
}  // namespace golden_live

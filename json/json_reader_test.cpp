/*
 * Checks the JSON reader and writer against tables of inputs and expected results. Accepted
 * documents go through parse and then write, so one comparison covers both directions; rejected
 * ones must give the exact message, line and column. Further tests cover the depth limit for
 * objects, typed access to a parsed value, writing a value built in code, and quote, whose output
 * is fed back to parse. Inside the loops a failed ASSERT ends the whole test, while a failed
 * EXPECT lets the remaining cases run.
 */
#include "json/json_reader.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace json {
namespace {

// Puts message and position in one string, so that a failed comparison prints both sides in
// readable form.
std::string describe(const ParseError& error) {
  return error.description + " at " + std::to_string(error.line) + ":" +
         std::to_string(error.column);
}

// The two texts differ where blanks are dropped, escapes are rewritten or a key is repeated.
struct Accepted {
  std::string input;
  std::string written;  // write() of what was read
};

TEST(JsonParse, AcceptsValidDocumentsAndWritesThemBackCompactly) {
  const std::vector<Accepted> cases = {
      {"null", "null"},
      {" true ", "true"},
      {"\t\r\nfalse\n", "false"},
      {"0", "0"},
      {"-0", "-0"},
      {"-12.50", "-12.50"},
      {"1.5e+10", "1.5e+10"},
      {"1E-7", "1E-7"},
      {"1e-400", "1e-400"},  // too small to tell from zero: still a number
      {"0.001e310", "0.001e310"},
      {"123456789012345678901234567890", "123456789012345678901234567890"},
      {"\"\"", "\"\""},
      {"\"h\xC3\xA9llo \xE2\x82\xAC\"", "\"h\xC3\xA9llo \xE2\x82\xAC\""},
      {"\"\\u00e9\\u20AC\"", "\"\xC3\xA9\xE2\x82\xAC\""},
      {"\"\\ud83d\\ude00\"", "\"\xF0\x9F\x98\x80\""},
      {"\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"", "\"\\\"\\\\/\\b\\f\\n\\r\\t\""},
      {"\"\\u0000\\u001f\\u007f\"", "\"\\u0000\\u001f\\u007f\""},
      {"[ ]", "[]"},
      {"{ }", "{}"},
      {" [1, [2, {\"a\": []}], \"x\", null] ", "[1,[2,{\"a\":[]}],\"x\",null]"},
      {"{\"b\":1,\"a\":2,\"c\":{\"z\":true,\"y\":false}}",
       "{\"b\":1,\"a\":2,\"c\":{\"z\":true,\"y\":false}}"},
      // A repeated key: the last value, at the first key's place.
      {"{\"a\":1,\"b\":2,\"a\":3}", "{\"a\":3,\"b\":2}"},
      {std::string(kMaxDepth, '[') + std::string(kMaxDepth, ']'),
       std::string(kMaxDepth, '[') + std::string(kMaxDepth, ']')},
  };
  for (const auto& [input, written] : cases) {
    const auto result = parse(input);
    const auto* value = std::get_if<Value>(&result);
    // Has to stop the test, because the pointer is dereferenced next. The error is fetched only
    // when the assertion fails, which is when the result does hold one.
    ASSERT_NE(value, nullptr) << input << " -> " << describe(std::get<ParseError>(result));
    EXPECT_EQ(write(*value), written) << input;
  }
}

// The expected error is written as message, line and column, in the order of ParseError's fields.
struct Rejected {
  std::string input;
  ParseError error;
};

TEST(JsonParse, RejectsInvalidDocumentsWithTheirPosition) {
  // Named because several cases share this long message. The backslashes are doubled since the
  // message contains the escapes as text.
  const std::string control = "control character (\\u0000-\\u001F) found while parsing a string";
  // Columns count bytes, not characters: in the case with two accented letters, the bracket, the
  // quotes and four bytes of text take columns 1 to 7, the comma and the blank 8 and 9, and the
  // `x` is at 10. `0.001e312` is 1e309, just past what a double holds, and pairs with the accepted
  // `0.001e310`. The input of 100,000 brackets must fail at bracket kMaxDepth + 1, which shows
  // that the parser stops there and does not recurse to the end.
  const std::vector<Rejected> cases = {
      // Truncated input: the position is just past the last byte.
      {"", {"EOF while parsing a value", 1, 1}},
      {"   ", {"EOF while parsing a value", 1, 4}},
      {"[1,", {"EOF while parsing a value", 1, 4}},
      {"{\"a\":", {"EOF while parsing a value", 1, 6}},
      {"tru", {"EOF while parsing a value", 1, 4}},
      {"[", {"EOF while parsing a list", 1, 2}},
      {"[1", {"EOF while parsing a list", 1, 3}},
      {"{", {"EOF while parsing an object", 1, 2}},
      {"{\"a\"", {"EOF while parsing an object", 1, 5}},
      {"{\"a\":1", {"EOF while parsing an object", 1, 7}},
      {"{\"a\":1,", {"EOF while parsing an object", 1, 8}},
      {"\"abc", {"EOF while parsing a string", 1, 5}},
      {"\"ab\\", {"EOF while parsing a string", 1, 5}},
      {"\"\\u12", {"EOF while parsing a string", 1, 6}},
      // Structure.
      {"]", {"expected value", 1, 1}},
      {"trux", {"expected value", 1, 1}},
      {"NaN", {"expected value", 1, 1}},
      {"+1", {"expected value", 1, 1}},
      {".5", {"expected value", 1, 1}},
      {"'a'", {"expected value", 1, 1}},
      {"\xEF\xBB\xBF{}", {"expected value", 1, 1}},
      {"[1]x", {"trailing characters", 1, 4}},
      {"{} {}", {"trailing characters", 1, 4}},
      {"[1 2]", {"expected `,` or `]`", 1, 4}},
      {"{\"a\":1 \"b\":2}", {"expected `,` or `}`", 1, 8}},
      {"{\"a\" 1}", {"expected `:`", 1, 6}},
      {"{1:2}", {"key must be a string", 1, 2}},
      {"{\"a\":1,2:3}", {"key must be a string", 1, 8}},
      {"[1,]", {"trailing comma", 1, 4}},
      {"{\"a\":1,}", {"trailing comma", 1, 8}},
      // Escapes: the position is the backslash that starts the escape.
      {"\"\\x\"", {"invalid escape", 1, 2}},
      {"\"\\u12G4\"", {"invalid escape", 1, 2}},
      {"\"\\uDC00\"", {"invalid unicode code point", 1, 2}},
      {"\"\\uD800\"", {"lone leading surrogate in hex escape", 1, 2}},
      {"\"a\\uD800\\u0041\"", {"lone leading surrogate in hex escape", 1, 3}},
      {"\"a\\uD800\\n\"", {"lone leading surrogate in hex escape", 1, 3}},
      // String contents: the position is the offending byte.
      {"\"a\x01\"", {control, 1, 3}},
      {"\"tab\there\"", {control, 1, 5}},
      {"\"a\nb\"", {control, 1, 3}},
      {"\"\xFF\"", {"invalid UTF-8", 1, 2}},
      {"\"ok\x80\"", {"invalid UTF-8", 1, 4}},
      {"\"\xC0\xAF\"", {"invalid UTF-8", 1, 2}},          // overlong
      {"\"\xED\xA0\x80\"", {"invalid UTF-8", 1, 2}},      // encoded surrogate
      {"\"\xE2\x82\"", {"invalid UTF-8", 1, 2}},          // cut short
      {"\"\xF4\x90\x80\x80\"", {"invalid UTF-8", 1, 2}},  // above U+10FFFF
      // Numbers: the position is the number's first byte.
      {"01", {"invalid number", 1, 1}},
      {"-", {"invalid number", 1, 1}},
      {"1.", {"invalid number", 1, 1}},
      {"1.e5", {"invalid number", 1, 1}},
      {"1e", {"invalid number", 1, 1}},
      {"[-x]", {"invalid number", 1, 2}},
      {"1e400", {"number out of range", 1, 1}},
      {"[1, -1e400]", {"number out of range", 1, 5}},
      {"0.001e312", {"number out of range", 1, 1}},
      {"1" + std::string(400, '0'), {"number out of range", 1, 1}},
      // Lines are counted by line feeds, columns in bytes from the line start.
      {"{\n  \"a\": 1,\n  \"b\" 2\n}", {"expected `:`", 3, 7}},
      {"[1,\n\n  ]", {"trailing comma", 3, 3}},
      {"\r\n]", {"expected value", 2, 1}},
      {"[\"\xC3\xA9\xC3\xA9\", x]", {"expected value", 1, 10}},
      // Nesting beyond the limit: the position is the first bracket too many.
      {std::string(kMaxDepth + 1, '[') + std::string(kMaxDepth + 1, ']'),
       {"recursion limit exceeded", 1, kMaxDepth + 1}},
      {std::string(100'000, '['), {"recursion limit exceeded", 1, kMaxDepth + 1}},
  };
  for (const auto& [input, error] : cases) {
    const auto result = parse(input);
    const auto* found = std::get_if<ParseError>(&result);
    // Prints the input, as there is no error to describe when a document was wrongly accepted.
    ASSERT_NE(found, nullptr) << "accepted: " << input;
    EXPECT_EQ(describe(*found), describe(error)) << input;
  }
}

// Wraps `null` in `depth` objects: a depth of 2 gives `{"a":{"a":null}}`. Each level puts five
// bytes in front, which the position expected below relies on.
std::string nested_objects(std::size_t depth) {
  std::string text;
  for (std::size_t i = 0; i < depth; ++i) text += "{\"a\":";
  text += "null";
  text += std::string(depth, '}');
  return text;
}

// Arrays are covered by the tables above; this pins the same limit for objects, one document at
// the limit and one a level beyond it.
TEST(JsonParse, CountsObjectsTowardsTheDepthLimit) {
  EXPECT_TRUE(std::holds_alternative<Value>(parse(nested_objects(kMaxDepth))));
  const auto result = parse(nested_objects(kMaxDepth + 1));
  const auto* error = std::get_if<ParseError>(&result);
  ASSERT_NE(error, nullptr);
  // The brace that is refused follows kMaxDepth prefixes of five bytes each, so with a limit of
  // 128 it is at column 5 * 128 + 1 = 641.
  EXPECT_EQ(describe(*error), "recursion limit exceeded at 1:" + std::to_string(5 * kMaxDepth + 1));
}

TEST(JsonValue, GivesTypedAccessAndMembersInOrder) {
  const auto result =
      parse(R"({"kind":"pick","n":3,"ok":true,"none":null,"options":[{"label":"a"}]})");
  // Refers into `result`, which has to stay alive for the rest of the test. If the parse failed,
  // std::get throws and the test fails here.
  const Value& value = std::get<Value>(result);
  ASSERT_TRUE(value.is_object());
  const Object& object = *value.as_object();
  std::vector<std::string> keys;
  // Collected in a vector, so that the comparison checks the order of the members as well as their
  // names.
  for (const auto& member : object) keys.push_back(member.first);
  EXPECT_EQ(keys, (std::vector<std::string>{"kind", "n", "ok", "none", "options"}));

  ASSERT_NE(value.find("kind"), nullptr);
  EXPECT_EQ(*value.find("kind")->as_string(), "pick");
  EXPECT_EQ(value.find("n")->as_number()->text, "3");
  // Asking for the wrong type gives a null pointer and no conversion, so the number 3 does not
  // read as a string.
  EXPECT_EQ(value.find("n")->as_string(), nullptr);
  EXPECT_TRUE(*value.find("ok")->as_bool());
  EXPECT_TRUE(value.find("none")->is_null());  // present, with the value null
  // An absent member gives a null pointer, unlike `none` above, which is found and holds the value
  // null.
  EXPECT_EQ(value.find("missing"), nullptr);
  const Array* options = value.find("options")->as_array();
  ASSERT_NE(options, nullptr);
  // Checked before the first element is used, as indexing an empty vector is undefined.
  ASSERT_EQ(options->size(), 1u);
  EXPECT_EQ(*(*options)[0].find("label")->as_string(), "a");
  // Members are looked up in objects only.
  EXPECT_EQ(value.find("options")->find("label"), nullptr);
}

TEST(JsonWrite, WritesBuiltValuesCompactlyInOrder) {
  // Built without the parser, so the writer is tested on its own. The pid is a Number holding text
  // and is written without quotes; the same text as a plain string would get them.
  const Value value{Object{
      {"kind", Value{"all-live"}},
      {"options", Value{Array{Value{Object{{"label", Value{"Fork \"d\""}}}}, Value{nullptr}}}},
      {"pid", Value{Number{"4242"}}},
      {"known", Value{false}},
  }};
  EXPECT_EQ(
      write(value),
      R"({"kind":"all-live","options":[{"label":"Fork \"d\""},null],"pid":4242,"known":false})");
}

TEST(JsonQuote, EscapesWhatJsonRequiresAndRepairsInvalidUtf8) {
  // The length is given for `a\0b` because a string made from the bare literal would stop at the
  // NUL. Replacement goes by maximal subpart: ED cannot be followed by A0, so ED A0 80 becomes
  // three U+FFFD, while E2 82 is a valid beginning that was cut short and becomes one. DEL is
  // escaped as well, although JSON does not require it.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", R"("")"},
      {"a\"b\\c/", R"("a\"b\\c/")"},
      {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
      {std::string("a\0b", 3), R"("a\u0000b")"},
      {"\x01\x1F\x7F", "\"\\u0001\\u001f\\u007f\""},
      {"\xC3\xA9\xF0\x9F\x98\x80", "\"\xC3\xA9\xF0\x9F\x98\x80\""},
      {"\xFF", "\"\xEF\xBF\xBD\""},
      {"a\xC3", "\"a\xEF\xBF\xBD\""},
      {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"\xE2\x82z", "\"\xEF\xBF\xBDz\""},  // one for the whole cut-short sequence
      {"../etc/passwd", R"("../etc/passwd")"},
  };
  for (const auto& [text, quoted] : cases) {
    EXPECT_EQ(quote(text), quoted);
    // Whatever went in, what comes out reads back as one string.
    const auto result = parse(quote(text));
    // Guards the std::get below, which would throw on an error.
    ASSERT_TRUE(std::holds_alternative<Value>(result)) << quoted;
    EXPECT_TRUE(std::get<Value>(result).is_string());
  }
}

// For well-formed UTF-8 the way through quote and parse must give back the same bytes, whereas the
// test above also has inputs that are changed by repair.
TEST(JsonQuote, ReadsBackEveryValidText) {
  std::string every_ascii;
  // Includes NUL, the other control characters, the quote and the backslash, so each escape that
  // quote writes for ASCII is read back. The second text adds a three-byte character and U+10FFFF,
  // the highest code point.
  for (int c = 0; c < 0x80; ++c) every_ascii += static_cast<char>(c);
  for (const std::string& text : {every_ascii, std::string("\xE2\x82\xAC \xF4\x8F\xBF\xBF")}) {
    const auto result = parse(quote(text));
    ASSERT_TRUE(std::holds_alternative<Value>(result));
    EXPECT_EQ(*std::get<Value>(result).as_string(), text);
  }
}

}  // namespace
}  // namespace json

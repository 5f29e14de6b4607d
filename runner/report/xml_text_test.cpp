#include "runner/report/xml_text.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace runner {
namespace {

using namespace std::string_view_literals;

struct TextCase {
  std::string_view input;
  std::string_view written;
};

TEST(XmlAttributeTest, EscapesMarkupAndLineBreaks) {
  const TextCase cases[] = {
      {"panicked after reporting success"sv, "panicked after reporting success"sv},
      {"a \"quoted\" <tag> & more"sv, "a &quot;quoted&quot; &lt;tag&gt; &amp; more"sv},
      {"line\nnext\r\tend"sv, "line&#xA;next&#xD;&#x9;end"sv},
      {"&amp;"sv, "&amp;amp;"sv},
      {"it's caf\xC3\xA9"sv, "it's caf\xC3\xA9"sv},
  };
  for (const TextCase& c : cases) EXPECT_EQ(xml_attribute(c.input), c.written) << c.written;
}

// Characters that XML 1.0 forbids even as references, and bytes that are not
// UTF-8, would make the whole document unreadable.
TEST(XmlAttributeTest, ReplacesWhatXmlCannotCarry) {
  const TextCase cases[] = {
      {"a\0b"sv,
       "a\xEF\xBF\xBD"
       "b"sv},
      {"\x01\x08\x0B\x0C\x1B\x1F"sv,
       "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"sv},
      {"bad \xFF byte"sv, "bad \xEF\xBF\xBD byte"sv},
      {"\xEF\xBF\xBE\xEF\xBF\xBF"sv, "\xEF\xBF\xBD\xEF\xBF\xBD"sv},
      {"\x7F \xEF\xBF\xBD \xF0\x9F\x98\x80"sv, "\x7F \xEF\xBF\xBD \xF0\x9F\x98\x80"sv},
  };
  for (const TextCase& c : cases) EXPECT_EQ(xml_attribute(c.input), c.written) << c.input;
}

TEST(XmlCdataTest, SplitsSectionsAroundWhatCannotStandInside) {
  const TextCase cases[] = {
      {""sv, ""sv},
      {"plain & <b>"sv, "<![CDATA[plain & <b>]]>"sv},
      {"a]]>b"sv, "<![CDATA[a]]]]><![CDATA[>b]]>"sv},
      {"<?xml?>"sv, "<![CDATA[<]]><![CDATA[?xml?>]]>"sv},
      {"one\ntwo"sv, "<![CDATA[one]]>&#xA;<![CDATA[two]]>"sv},
      // Empty sections are pruned, between two line feeds and at either end.
      {"a\n\nb"sv, "<![CDATA[a]]>&#xA;&#xA;<![CDATA[b]]>"sv},
      {"done\n"sv, "<![CDATA[done]]>&#xA;"sv},
      {"\nstart"sv, "&#xA;<![CDATA[start]]>"sv},
      {"]]>\n<?"sv, "<![CDATA[]]]]><![CDATA[>]]>&#xA;<![CDATA[<]]><![CDATA[?]]>"sv},
      {"]]]>>"sv, "<![CDATA[]]]]]><![CDATA[>>]]>"sv},
      {"crlf\r\nend"sv, "<![CDATA[crlf]]>&#xD;&#xA;<![CDATA[end]]>"sv},
      {"tab\tkept"sv, "<![CDATA[tab\tkept]]>"sv},
      {"bell\x07 \xC3"sv, "<![CDATA[bell\xEF\xBF\xBD \xEF\xBF\xBD]]>"sv},
      // Markup of the output's own is text: only the writer's sections go.
      {"a<![CDATA[\nb"sv, "<![CDATA[a<![CDATA[]]>&#xA;<![CDATA[b]]>"sv},
      {"ends <![CDATA["sv, "<![CDATA[ends <![CDATA[]]>"sv},
      {"<![CDATA[]]>"sv, "<![CDATA[<![CDATA[]]]]><![CDATA[>]]>"sv},
  };
  for (const TextCase& c : cases) EXPECT_EQ(xml_cdata(c.input), c.written) << c.input;
}

// What an XML reader makes of a run of CDATA sections and line-break
// references; nothing when anything else stands between them.
std::optional<std::string> read_cdata(std::string_view written) {
  std::string text;
  while (!written.empty()) {
    if (written.starts_with("&#xA;") || written.starts_with("&#xD;")) {
      text += written[3] == 'A' ? '\n' : '\r';
      written.remove_prefix(5);
    } else if (written.starts_with("<![CDATA[")) {
      written.remove_prefix(9);
      const auto end = written.find("]]>");
      if (end == std::string_view::npos) return std::nullopt;
      text += written.substr(0, end);
      written.remove_prefix(end + 3);
    } else {
      return std::nullopt;
    }
  }
  return text;
}

TEST(XmlCdataTest, ReadsBackAsTheOutputWhateverMarkupItHolds) {
  const std::string_view outputs[] = {
      "a<![CDATA[\nb"sv,    "text ends <![CDATA["sv, "<![CDATA[]]>"sv,
      "<![CDATA[\n]]>\n"sv, "]]><![CDATA[<?\r\n"sv,  "<<??]]]]>>>\n\n<![CDATA[<![CDATA["sv,
  };
  for (const std::string_view output : outputs) {
    EXPECT_EQ(read_cdata(xml_cdata(output)), std::string(output)) << xml_cdata(output);
  }
}

}  // namespace
// A flooded output is written in pieces; cut anywhere a piece size puts it,
// the pieces must join to the one text, sections, references and
// replacement characters alike.
TEST(XmlCdataTest, WrittenInPiecesJoinsToTheWholeText) {
  const std::string_view outputs[] = {
      "plain text long enough to cut several times"sv,
      "]]>]]]>><?<<??\r\n]]"sv,
      "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 mixed"sv,
      "cut \xE2\x82 inside \xC3 a sequence \xFF\xFE and \x07 controls"sv,
      "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC]]]]]]<<<<"sv,
  };
  for (const std::string_view output : outputs) {
    for (std::size_t piece = 1; piece <= output.size(); ++piece) {
      std::string joined;
      std::size_t calls = 0;
      write_xml_cdata(
          output,
          [&](std::string_view text) {
            joined += text;
            ++calls;
          },
          piece);
      EXPECT_EQ(joined, xml_cdata(output)) << "piece size " << piece << ": " << output;
      if (piece == 1) {
        EXPECT_GT(calls, 1u) << output;
      }
    }
  }
}

}  // namespace runner

#include "runner/xml_text.hpp"

#include "runner/utf8_text.hpp"

namespace runner {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Valid UTF-8 in which every character XML 1.0 does not allow (control
// characters other than tab, line feed and carriage return; U+FFFE and
// U+FFFF) is replaced by U+FFFD. Such a character would make the whole
// document unreadable, even inside CDATA or as a character reference.
std::string xml_characters(std::string_view bytes) {
  const std::string text = utf8_lossy(bytes);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') {
      out += kReplacement;
    } else if (byte == 0xEF && text.compare(i, 2, "\xEF\xBF") == 0 && i + 2 < text.size() &&
               (text[i + 2] == '\xBE' || text[i + 2] == '\xBF')) {
      out += kReplacement;
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string replace_all(std::string text, std::string_view from, std::string_view to) {
  std::string out;
  std::size_t at = 0;
  for (std::size_t found; (found = text.find(from, at)) != std::string::npos;
       at = found + from.size()) {
    out.append(text, at, found - at);
    out += to;
  }
  out.append(text, at);
  return out;
}

}  // namespace

std::string xml_attribute(std::string_view text) {
  std::string out;
  for (const char c : xml_characters(text)) {
    switch (c) {
      case '"':
        out += "&quot;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '\n':
        out += "&#xA;";
        break;
      case '\r':
        out += "&#xD;";
        break;
      case '\t':
        out += "&#x9;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string xml_cdata(std::string_view output) {
  std::string text = xml_characters(output);
  text = replace_all(std::move(text), "]]>", "]]]]><![CDATA[>");
  text = replace_all(std::move(text), "<?", "<]]><![CDATA[?");
  text = replace_all(std::move(text), "\n", "]]>&#xA;<![CDATA[");
  // A carriage return is a line break too, and parsers would turn it into a
  // line feed inside CDATA: it goes between sections like the line feed.
  text = replace_all(std::move(text), "\r", "]]>&#xD;<![CDATA[");
  // Empty sections are pruned from the wrapped whole, so output that starts
  // or ends with a line break leaves no empty section at that end either.
  return replace_all("<![CDATA[" + text + "]]>", "<![CDATA[]]>", "");
}

}  // namespace runner

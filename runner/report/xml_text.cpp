#include "runner/report/xml_text.hpp"

#include "text/utf8.hpp"

namespace runner {
namespace {

// Valid UTF-8 in which every character XML 1.0 does not allow (control
// characters other than tab, line feed and carriage return; U+FFFE and
// U+FFFF) is replaced by U+FFFD. Such a character would make the whole
// document unreadable, even inside CDATA or as a character reference.
std::string xml_characters(std::string_view bytes) {
  const std::string decoded = text::utf8_lossy(bytes);
  std::string out;
  out.reserve(decoded.size());
  for (std::size_t i = 0; i < decoded.size(); ++i) {
    const auto byte = static_cast<unsigned char>(decoded[i]);
    if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') {
      out += text::kReplacementCharacter;
    } else if (byte == 0xEF && decoded.compare(i, 2, "\xEF\xBF") == 0 && i + 2 < decoded.size() &&
               (decoded[i + 2] == '\xBE' || decoded[i + 2] == '\xBF')) {
      out += text::kReplacementCharacter;
      i += 2;
    } else {
      out += decoded[i];
    }
  }
  return out;
}

// Writes text as CDATA sections with line breaks as references between them.
// Only the sections this writer opens are ever closed or left out, so text
// that itself holds "<![CDATA[" or "]]>" reads back as it was.
class CdataWriter {
 public:
  void character(char c) { section_ += c; }
  // Ends the open section, leaving it out when it holds nothing.
  void close_section() {
    if (section_.empty()) return;
    out_ += "<![CDATA[";
    out_ += section_;
    out_ += "]]>";
    section_.clear();
  }
  void reference(std::string_view reference) {
    close_section();
    out_ += reference;
  }
  std::string finish() {
    close_section();
    return std::move(out_);
  }

 private:
  std::string out_;
  std::string section_;
};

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
  const std::string text = xml_characters(output);
  CdataWriter writer;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 3, "]]>") == 0) {
      // "]]" ends one section and ">" starts the next.
      writer.character(']');
      writer.character(']');
      writer.close_section();
      writer.character('>');
      i += 2;
    } else if (text.compare(i, 2, "<?") == 0) {
      writer.character('<');
      writer.close_section();
      writer.character('?');
      i += 1;
    } else if (text[i] == '\n') {
      writer.reference("&#xA;");
    } else if (text[i] == '\r') {
      // A carriage return is a line break too, and parsers would turn it into
      // a line feed inside CDATA: it goes between sections like the line feed.
      writer.reference("&#xD;");
    } else {
      writer.character(text[i]);
    }
  }
  return writer.finish();
}

}  // namespace runner

#include "runner/report/xml_text.hpp"

#include "text/utf8.hpp"

namespace runner {
namespace {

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

std::string xml_attribute(std::string_view value) {
  std::string out;
  for (const char c : text::xml_lossy(value)) {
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
  const std::string cleaned = text::xml_lossy(output);
  CdataWriter writer;
  for (std::size_t i = 0; i < cleaned.size(); ++i) {
    if (cleaned.compare(i, 3, "]]>") == 0) {
      // "]]" ends one section and ">" starts the next.
      writer.character(']');
      writer.character(']');
      writer.close_section();
      writer.character('>');
      i += 2;
    } else if (cleaned.compare(i, 2, "<?") == 0) {
      writer.character('<');
      writer.close_section();
      writer.character('?');
      i += 1;
    } else if (cleaned[i] == '\n') {
      writer.reference("&#xA;");
    } else if (cleaned[i] == '\r') {
      // A carriage return is a line break too, and parsers would turn it into
      // a line feed inside CDATA: it goes between sections like the line feed.
      writer.reference("&#xD;");
    } else {
      writer.character(cleaned[i]);
    }
  }
  return writer.finish();
}

}  // namespace runner

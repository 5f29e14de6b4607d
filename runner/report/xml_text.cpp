#include "runner/report/xml_text.hpp"

#include <algorithm>
#include <utility>

#include "text/utf8.hpp"

namespace runner {
namespace {

// Writes cleaned text as CDATA sections with line breaks as references
// between them, into `out`, which the caller may empty between two texts: a
// section still open goes on with the next text. Only the sections this
// writer opens are ever closed or left out, so text that itself holds
// "<![CDATA[" or "]]>" reads back as it was.
class CdataWriter {
 public:
  void text(std::string_view cleaned) {
    for (std::size_t i = 0; i < cleaned.size(); ++i) {
      if (cleaned.compare(i, 3, "]]>") == 0) {
        // "]]" ends one section and ">" starts the next.
        character(']');
        character(']');
        close_section();
        character('>');
        i += 2;
      } else if (cleaned.compare(i, 2, "<?") == 0) {
        character('<');
        close_section();
        character('?');
        i += 1;
      } else if (cleaned[i] == '\n') {
        reference("&#xA;");
      } else if (cleaned[i] == '\r') {
        // A carriage return is a line break too, and parsers would turn it
        // into a line feed inside CDATA: it goes between sections like the
        // line feed.
        reference("&#xD;");
      } else {
        character(cleaned[i]);
      }
    }
  }
  // Ends the open section; one that would hold nothing was never opened.
  void close_section() {
    if (std::exchange(open_, false)) out_ += "]]>";
  }
  std::string& out() { return out_; }

 private:
  void character(char c) {
    if (!std::exchange(open_, true)) out_ += "<![CDATA[";
    out_ += c;
  }
  void reference(std::string_view reference) {
    close_section();
    out_ += reference;
  }

  std::string out_;
  bool open_ = false;
};

// Where `output` may be cut at or after `from` so that each side, cleaned
// alone, gives what it gives within the whole: right after an ASCII byte
// that cannot begin "]]>" or "<?". That byte ends whatever UTF-8 sequence
// came before it, and no "]]>" or "<?" spans the cut.
std::size_t next_cut(std::string_view output, std::size_t from) {
  for (std::size_t i = from; i < output.size(); ++i) {
    const auto byte = static_cast<unsigned char>(output[i - 1]);
    if (byte < 0x80 && byte != ']' && byte != '<') return i;
  }
  return output.size();
}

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
  CdataWriter writer;
  writer.text(text::xml_lossy(output));
  writer.close_section();
  return std::move(writer.out());
}

void write_xml_cdata(std::string_view output, const std::function<void(std::string_view)>& write,
                     std::size_t piece_size) {
  CdataWriter writer;
  for (std::size_t start = 0; start < output.size();) {
    const std::size_t end =
        next_cut(output, std::min(start + std::max<std::size_t>(piece_size, 1), output.size()));
    writer.text(text::xml_lossy(output.substr(start, end - start)));
    write(writer.out());
    writer.out().clear();
    start = end;
  }
  writer.close_section();
  if (!writer.out().empty()) write(writer.out());
}

}  // namespace runner

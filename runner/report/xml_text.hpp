#pragma once
/// The text forms of the JUnit report. Both keep the document well-formed
/// XML 1.0 on a single line whatever the case printed or was named.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace runner {

/// How much of an output `write_xml_cdata` cleans at a time.
inline constexpr std::size_t kXmlCdataPiece = 1 << 16;

/// `text` as the value of a double-quoted attribute: decoded as UTF-8 (invalid
/// sequences become U+FFFD), characters XML 1.0 forbids replaced by U+FFFD,
/// markup characters and line breaks written as references.
std::string xml_attribute(std::string_view text);

/// Captured output as CDATA sections: decoded and cleaned like an attribute,
/// then split so that neither "]]>" nor "<?" stands inside a section and every
/// line break stands between sections as a character reference. No empty
/// section is written. An XML reader reads the result back as exactly the
/// cleaned text, whatever markup the output itself holds.
std::string xml_cdata(std::string_view output);

/// The same text handed to `write` in pieces, none much longer than
/// `piece_size` where the output allows a cut: a flooded output is never
/// copied whole. The pieces joined are `xml_cdata(output)`.
void write_xml_cdata(std::string_view output, const std::function<void(std::string_view)>& write,
                     std::size_t piece_size = kXmlCdataPiece);

}  // namespace runner

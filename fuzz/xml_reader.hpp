#pragma once
/// A small, strict XML 1.0 reader for the fuzz targets: enough to tell
/// whether a report is well-formed and what a consumer reads from it. It
/// takes UTF-8 documents without a DTD: an optional XML declaration, one
/// root element, attributes in double or single quotes, character data, CDATA
/// sections, the five predefined entities and character references.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

/// One element as a consumer reads it.
struct XmlElement {
  std::string name;
  std::map<std::string, std::string> attributes;  // values normalized
  std::vector<XmlElement> children;
  std::string text;  // character data and CDATA of this element, in order

  /// The first child named `child`; null when there is none.
  const XmlElement* find(std::string_view child) const;
};

/// The root element of `document`, or nothing when it is not well-formed.
std::optional<XmlElement> read_xml(std::string_view document);

}  // namespace fuzz

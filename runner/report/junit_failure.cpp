/*
 * Builds a failure element in two steps: detailed_failure turns failure facts into a description
 * with a body callback, and write_junit_failure sends that description to the sink, running the
 * callback between the tags.
 */
#include "runner/report/junit_failure.hpp"

#include <string>

#include "runner/report/xml_text.hpp"

namespace runner {

void write_junit_failure(const JunitFailureElement& element, const XmlSink& write) {
  // The name goes in unescaped, so it must already be a valid tag name.
  std::string tag = "<" + std::string(element.name);
  if (element.message) tag += R"( message=")" + xml_attribute(*element.message) + '"';
  tag += R"( type=")" + xml_attribute(element.type) + '"';
  if (!element.content) return write(tag + "/>");
  write(tag + ">");
  element.content(write);
  write("</" + std::string(element.name) + ">");
}

JunitFailureElement detailed_failure(const FailureFacts& facts) {
  return {
      .type = facts.type, .message = facts.first_line(), .content = [facts](const XmlSink& write) {
        // With "boom" failing at a.cpp:7:3 the body starts "boom", "at a.cpp:7:3" and a blank
        // line.
        const FailurePlace& place = facts.place;
        write_xml_cdata(std::string(facts.first_line()) + "\nat " + place.file + ":" +
                            std::to_string(place.line) + ":" + std::to_string(place.column) +
                            "\n\n",
                        write);
        write_xml_cdata(facts.text, write);
      }};
}

}  // namespace runner

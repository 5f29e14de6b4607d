// A test executable whose cases print, fail and are ignored with text that XML
// and JSON must escape; the report consumer tests read its machine-readable
// reports.

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "runner/approval/markup_output.hpp"
#include "runner/check.hpp"
#include "runner/runner_main.hpp"

RUNNER_CASE(prints_markup) {
  std::cout << runner::approval::kMarkupOutput << std::flush;
}

RUNNER_CASE(fails_with_markup) {
  std::printf("<?php echo ']]>'; ?>\n");
  runner::check(false, "the <failure> says \"]]>\" & more");
}

static runner::CaseAttributes ignored_with_markup() {
  runner::CaseAttributes attributes;
  attributes.ignore = true;
  attributes.ignore_message = "needs <a> & \"b\"";
  return attributes;
}

RUNNER_CASE(ignored_with_message) {}
RUNNER_ATTRIBUTES(ignored_with_message, ignored_with_markup());

int main(int argc, char** argv) {
  runner::runner_main(std::vector<std::string>(argv, argv + argc), runner::registered_cases());
}

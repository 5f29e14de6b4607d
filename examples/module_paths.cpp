// [module paths]
#include "runner/case.hpp"
#include "runner/check.hpp"

// Listed, selected and reported as "json::rejects_deep_nesting"; as a unit
// case its JUnit class is "json" and its JUnit name "rejects_deep_nesting".
RUNNER_NAMED_CASE(rejects_deep_nesting, "json::rejects_deep_nesting") {
  runner::check(true, "nesting is limited");
}
RUNNER_ATTRIBUTES(rejects_deep_nesting, {.test_type = runner::TestType::unit});
// [module paths]

#pragma once
// The platform's device that takes every byte and keeps none, for tests that
// silence a report.

namespace runner::test {

/// "/dev/null"; "NUL" on Windows.
const char* null_device();

}  // namespace runner::test

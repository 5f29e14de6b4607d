// A runner executable without cases: runner_discover_tests registers nothing for it.

#pragma once
/// Per-thread capture of what a case prints.

#include <cstdio>  // std::FILE

namespace runner {

/// The process's standard output as it was before any capture was installed;
/// the runner's report is written here.
std::FILE* real_stdout();

}  // namespace runner

#pragma once
/// `ForcedUnwind`: the exception by which the POSIX thread library unwinds a
/// cancelled thread, which code that catches everything must let go on.
/// Windows has none; there it is a type that nothing throws.

#ifdef _WIN32
namespace runner {
struct ForcedUnwind {};
}  // namespace runner
#else
#include <cxxabi.h>  // abi::__forced_unwind
namespace runner {
using ForcedUnwind = abi::__forced_unwind;
}
#endif

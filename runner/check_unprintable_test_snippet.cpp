// Compared but not printable: check_eq must refuse it with one readable line
// (check_unprintable_test.cmake builds this and reads the compiler's output).

#include "runner/check.hpp"

namespace {
struct Unprintable {
  friend bool operator==(const Unprintable&, const Unprintable&) = default;
};
}  // namespace

void compare_unprintable() {
  runner::check_eq(Unprintable{}, Unprintable{});
}

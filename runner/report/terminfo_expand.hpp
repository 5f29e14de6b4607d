#pragma once
/// Expansion of the parameterized strings of a terminal description (the
/// terminfo "%" language), done by the runner itself so that a broken or
/// hostile description can only leave words uncoloured.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace runner {

/// The most bytes one expansion may produce; colour sequences are a few.
inline constexpr std::size_t kMaxExpansionSize = 1024;

/// `capability` with its "%" codes carried out on the numeric `parameters`
/// (%p1 is the first; missing ones are 0). Understood: %% %c %d %o %x %X
/// with printf flags, width and precision (%:-5d), %p1..%p9, %P and %g with
/// dynamic (a-z) and static (A-Z) variables, %'c', %{n}, %i, the arithmetic,
/// bit, comparison and logical operators, and %? %t %e %; conditionals.
/// Nothing when the capability is malformed, pops more than it pushed, asks
/// for a string (%s, %l: only numbers are ever passed), divides by zero, or
/// would produce more than kMaxExpansionSize bytes. Delay marks ("$<5>") are
/// kept; the caller decides what to do with them.
std::optional<std::string> expand_capability(std::string_view capability,
                                             std::span<const int> parameters);

}  // namespace runner

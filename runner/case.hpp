#pragma once
/// What the runner knows of one case: its descriptor, how it ends, and how a
/// test executable registers its cases.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#if !defined(__clang__)
#include <source_location>  // GCC has no __builtin_COLUMN
#endif

namespace runner {

class Bencher;

/// How a case's body ended when it returned: passed, or failed with a message.
struct CaseOutcome {
  bool passed = true;
  std::string message;

  static CaseOutcome pass() { return {}; }
  static CaseOutcome fail(std::string text) { return {false, std::move(text)}; }
};

/// Turns the status a case body reports into an outcome: 0 passes, anything
/// else fails with the termination-value message.
CaseOutcome case_outcome_from_status(std::int32_t status);

/// The kind of a case; the time limits depend on it.
enum class TestType { unit, integration, doc_example, unknown };

enum class ExpectedFailureKind { none, any, containing };

/// Whether a case passes only by failing, and what its failure message must
/// then contain.
struct ExpectedFailure {
  ExpectedFailureKind kind = ExpectedFailureKind::none;
  std::string_view text;  // for `containing` only
};

using CaseEntry = CaseOutcome (*)();
using BenchEntry = void (*)(Bencher&);

namespace detail {
class TableBase;
}

/// What a case made from a row of a table (runner/table.hpp) carries: its
/// table, the row's place in the table's list, and the row's values as a
/// check shows them.
struct TableRowCase {
  const detail::TableBase* table = nullptr;
  std::size_t index = 0;  // from 0, in the order the table gives its rows
  std::string values;
};

/// One registered case: immutable, with static lifetime. An entry with a
/// `bench` function is a benchmark; its `run` is then unused.
struct CaseDescriptor {
  std::string_view name;
  CaseEntry run = nullptr;
  BenchEntry bench = nullptr;
  bool ignore = false;
  const char* ignore_message = nullptr;  // absent when null
  ExpectedFailure expected_failure{};
  bool compile_fail = false;
  bool no_run = false;
  TestType test_type = TestType::integration;
  std::string_view source_path;
  unsigned start_line = 0;
  unsigned start_col = 0;
  unsigned end_line = 0;
  unsigned end_col = 0;
  /// For a row of a table: the row, which runs in place of `run`. Its source
  /// position is the table's.
  const TableRowCase* table_row = nullptr;

  bool is_benchmark() const { return bench != nullptr; }
};

/// Attributes a case may carry beyond its name and body.
struct CaseAttributes {
  bool ignore = false;
  const char* ignore_message = nullptr;
  ExpectedFailure expected_failure{};
  TestType test_type = TestType::integration;
};

/// Which attempt of the running case this is: 1 on its first run, 2 when it
/// runs again after failing once (RUNNER_RETRIES), and so on; 1 on a thread
/// that runs no case. A case may use it to clear what an earlier attempt
/// left behind; its checks should not depend on it.
std::size_t current_attempt();

/// Every case registered in this executable, in ascending byte order of name,
/// the rows of its tables among them. The first call makes the tables' rows
/// (a table whose rows cannot be made stops the program with status 101);
/// call it once static initialisation is over. Read-only afterwards.
std::span<const CaseDescriptor> registered_cases();

namespace detail {

/// Where a registration macro was expanded, as the compiler reports it.
struct MacroSite {
  const char* file;
  unsigned line;
  unsigned column;
};

/// Registers a case or benchmark. `macro` is the invocation's text before the
/// identifier and `trailing` the text after it up to the closing parenthesis,
/// as the macros below write them: the identifier's column is derived from
/// them. `name` is the case's name: the identifier, or the text a named form
/// gives.
struct Registration {
  Registration(std::string_view macro, std::string_view identifier, std::string_view trailing,
               std::string_view name, CaseEntry run, BenchEntry bench, MacroSite site);
};

/// A table of cases (runner/table.hpp): registered while the program is
/// initialised, its rows made into cases when the registry is first read.
/// `macro`, `identifier` and `trailing` are as for `Registration`; the
/// identifier is the table's name.
class TableBase {
 public:
  TableBase(std::string_view macro, std::string_view identifier, std::string_view trailing,
            MacroSite site);
  TableBase(const TableBase&) = delete;
  TableBase& operator=(const TableBase&) = delete;
  virtual ~TableBase() = default;

  /// Makes the rows and answers how many there are; called once. May throw.
  virtual std::size_t make_rows() = 0;
  /// The label of the row at `index`: its own, or one made from its values.
  virtual std::string row_label(std::size_t index) const = 0;
  /// The values of the row at `index`, as a check shows them.
  virtual std::string row_values(std::size_t index) const = 0;
  /// Runs the table's body on the row at `index`.
  virtual void run_row(std::size_t index) const = 0;
};

/// Applies attributes to the case registered before under that identifier,
/// or to every row of the table of that name.
struct AttributeRegistration {
  AttributeRegistration(std::string_view identifier, const CaseAttributes& attributes);
};

template <void (*Body)()>
CaseOutcome run_body() {
  Body();
  return case_outcome_from_status(0);  // a body without result reports status 0
}

}  // namespace detail
}  // namespace runner

// Inside a macro expansion the compilers report different columns: Clang
// names the invocation's closing parenthesis, GCC the macro's first letter.
#if defined(__clang__)
#define RUNNER_DETAIL_COLUMN() __builtin_COLUMN()
#else
#define RUNNER_DETAIL_COLUMN() std::source_location::current().column()
#endif
#define RUNNER_DETAIL_SITE()                   \
  ::runner::detail::MacroSite {                \
    __FILE__, __LINE__, RUNNER_DETAIL_COLUMN() \
  }

/// Defines and registers a case: `RUNNER_CASE(name) { checks... }`. The body
/// passes by returning and fails by raising a `CheckFailure`.
#define RUNNER_CASE(name)                                                                  \
  static void name();                                                                      \
  static const ::runner::detail::Registration runner_registration_##name{                  \
      "RUNNER_CASE(",      #name, ")", #name, &::runner::detail::run_body<&name>, nullptr, \
      RUNNER_DETAIL_SITE()};                                                               \
  static void name()

/// Defines and registers a case under a name that need not be an identifier,
/// such as a module path:
/// `RUNNER_NAMED_CASE(rejects_deep_nesting, "json::rejects_deep_nesting") { ... }`.
/// The identifier names the function (and the case in `RUNNER_ATTRIBUTES`);
/// the text is the case's name in selection, listings and reports. Write the
/// two arguments separated by ", " so the listed column is the identifier's.
#define RUNNER_NAMED_CASE(identifier, name_text)                                \
  static void identifier();                                                     \
  static const ::runner::detail::Registration runner_registration_##identifier{ \
      "RUNNER_NAMED_CASE(",                                                     \
      #identifier,                                                              \
      ", " #name_text ")",                                                      \
      name_text,                                                                \
      &::runner::detail::run_body<&identifier>,                                 \
      nullptr,                                                                  \
      RUNNER_DETAIL_SITE()};                                                    \
  static void identifier()

/// Defines and registers a benchmark: `RUNNER_BENCHMARK(name) { bencher.iter(...); }`.
#define RUNNER_BENCHMARK(name)                                                       \
  static void name(::runner::Bencher& bencher);                                      \
  static const ::runner::detail::Registration runner_registration_##name{            \
      "RUNNER_BENCHMARK(", #name, ")", #name, nullptr, &name, RUNNER_DETAIL_SITE()}; \
  static void name([[maybe_unused]] ::runner::Bencher& bencher)

/// Gives the case registered just above its attributes:
/// `RUNNER_ATTRIBUTES(name, {.ignore = true, .ignore_message = "slow"});`
#define RUNNER_ATTRIBUTES(name, ...)                                              \
  static const ::runner::detail::AttributeRegistration runner_attributes_##name { \
#name, __VA_ARGS__                                                            \
  }

#pragma once
/// Tables of cases: one body and a list of rows, each row a case of its own.
///
/// A row's case is named `<table>/<label>`: the table's name, the separator
/// `kRowSeparator` and the row's label. The name depends on nothing but the
/// two, so it stays the same when rows are added, removed or reordered, and
/// the rows take their place among the other cases in byte order of name.
/// The table's name as a filter selects its rows (with any other case whose
/// name holds that text); "<table>/" selects them alone. A row is then a case
/// like any other: listed, selected, sharded, timed, retried and reported.
///
/// The rows are made when the program starts, before the command line is
/// read: from a list written in the source or from data (one row per file of
/// a folder, say). A failed check of a row shows the row's values.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runner/case.hpp"
#include "runner/check.hpp"  // description_of

namespace runner {

/// Between a table's name and a row's label in the row's case name.
inline constexpr std::string_view kRowSeparator = "/";

/// One row of a table: its label and its values. Without a label, or with
/// an empty one, the label is made from the values (`label_from_values`).
template <class Values>
struct Row {
  Row(Values row_values) : values(std::move(row_values)) {}
  Row(std::string row_label, Values row_values)
      : label(std::move(row_label)), values(std::move(row_values)) {}

  std::string label;
  Values values;
};

/// The label made from a row's values, given their description as a check
/// shows them (`description_of`): every run of characters other than ASCII
/// letters and digits, '.', '-', '_' and the bytes of non-ASCII UTF-8 text
/// becomes one '_', and '_' is trimmed from both ends. The values (2, -3,
/// "a b") give "2_-3_a_b"; values that leave nothing give "_".
std::string label_from_values(std::string_view values_description);

namespace detail {

/// A table whose rows hold `Values`, run by `body`; its rows come from
/// `make_rows` when the program starts.
template <class Values>
class Table final : public TableBase {
 public:
  using Body = void (*)(const Values&);
  using MakeRows = std::vector<Row<Values>> (*)();

  Table(std::string_view macro, std::string_view identifier, std::string_view trailing, Body body,
        MakeRows rows_maker, MacroSite site)
      : TableBase(macro, identifier, trailing, site), body_(body), make_rows_(rows_maker) {}

  std::size_t make_rows() override {
    rows_ = make_rows_();
    return rows_.size();
  }
  std::string row_label(std::size_t index) const override {
    const std::string& label = rows_.at(index).label;
    return label.empty() ? label_from_values(row_values(index)) : label;
  }
  std::string row_values(std::size_t index) const override {
    return description_of(rows_.at(index).values);
  }
  void run_row(std::size_t index) const override { body_(rows_.at(index).values); }

 private:
  Body body_;
  MakeRows make_rows_;
  std::vector<Row<Values>> rows_;
};

}  // namespace detail
}  // namespace runner

/// Defines and registers a table:
///
///     using Sum = std::tuple<int, int, int>;
///     const std::vector<runner::Row<Sum>> kSums = {{"zeros", {0, 0, 0}}, {{2, 3, 5}}};
///     RUNNER_TABLE(sums, Sum, kSums) {
///       runner::check_eq(std::get<0>(row) + std::get<1>(row), std::get<2>(row));
///     }
///
/// registers the cases "sums/zeros" and "sums/2_3_5". The identifier names the table (and the
/// body's function); `Values` is the type of a row's values, which the body receives as `row` (name
/// a type with a comma in it with `using` first); the last argument is an expression giving the
/// rows, a `std::vector<runner::Row<Values>>`: a variable, or a call of a function that makes them
/// from data. It is evaluated once, when the program starts. Write the invocation on one line, its
/// arguments separated by ", ", so the listed column is the identifier's.
#define RUNNER_TABLE(identifier, Values, ...)                             \
  static void identifier(const Values& row);                              \
  static ::runner::detail::Table<Values> runner_table_##identifier{       \
      "RUNNER_TABLE(",                                                    \
      #identifier,                                                        \
      ", " #Values ", " #__VA_ARGS__ ")",                                 \
      &identifier,                                                        \
      []() -> std::vector<::runner::Row<Values>> { return __VA_ARGS__; }, \
      RUNNER_DETAIL_SITE()};                                              \
  static void identifier([[maybe_unused]] const Values& row)

#pragma once
/// Names the rows of a parameterised test after their own `name` field. Left
/// unnamed, GoogleTest names a row by its raw bytes, pointers included: the
/// names run to hundreds of columns and change from one build to the next.

#include <gtest/gtest.h>

#include <cctype>  // std::isalnum, std::toupper
#include <string>
#include <string_view>

namespace test_support {

/// `name` as a test name: its words joined, each begun with a capital letter,
/// everything but letters and digits left out ("passed, shown" gives
/// "PassedShown"; a name already so written stays as it is).
inline std::string test_name_of(std::string_view name) {
  std::string test_name;
  bool word_starts = true;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (!std::isalnum(byte)) {
      word_starts = true;
      continue;
    }
    test_name += word_starts ? static_cast<char>(std::toupper(byte)) : c;
    word_starts = false;
  }
  return test_name;
}

/// The name generator of INSTANTIATE_TEST_SUITE_P for rows with a `name`.
struct RowName {
  template <class Row>
  std::string operator()(const ::testing::TestParamInfo<Row>& row) const {
    return test_name_of(row.param.name);
  }
};

}  // namespace test_support

# Builds check_unprintable_test_snippet.cpp, which must fail: its compiler output
# must hold the checks' own assertion and name the type that cannot be shown.
#   cmake -D COMPILER=<c++> -D PROJECT_ROOT=<dir> -P check_unprintable_test.cmake
execute_process(
  COMMAND "${COMPILER}" -std=c++20 -fsyntax-only "-I${PROJECT_ROOT}"
          "${PROJECT_ROOT}/runner/check_unprintable_test_snippet.cpp"
  RESULT_VARIABLE status
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
if(status EQUAL 0)
  message(FATAL_ERROR "an unprintable type was accepted by check_eq")
endif()
if(NOT output MATCHES "static.assert[^\n]*a check cannot show a value of this type")
  message(FATAL_ERROR "no line states that the type cannot be shown:\n${output}")
endif()
if(NOT output MATCHES "kPrintable<[^>\n]*Unprintable>")
  message(FATAL_ERROR "the type is not named:\n${output}")
endif()

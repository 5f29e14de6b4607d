# The runner's tests, included by CMakeLists.txt beside this file for this
# project's developers only: they need the whole project (GoogleTest, the
# warning flags, the test support, the JSON reader).

set(runner_test_sources
  case_registration_test.cpp
  readme_test.cpp
  settings_test.cpp
  runner_main_test.cpp
  null_device_test_posix.cpp null_device_test_win32.cpp
  case_test.cpp
  check_test.cpp
  bench_test.cpp
  cancellation_test.cpp cancellation_test_posix.cpp cancellation_test_win32.cpp
  uncaptured_output_test.cpp
  cli/ci_reports_test.cpp
  cli/help_test.cpp
  cli/options_test.cpp
  cli/parallelism_test.cpp
  cli/retries_test.cpp
  cli/selection_test.cpp
  cli/shuffle_test.cpp
  cli/test_protocol_test.cpp
  exec/console_run_test.cpp
  exec/run_loop_test.cpp
  exec/result_channel_test.cpp
  exec/case_thread_test.cpp exec/case_thread_posix_test.cpp
  exec/thread_facts_test_posix.cpp exec/thread_facts_test_win32.cpp
  exec/interruption_test.cpp exec/interruption_test_posix.cpp exec/interruption_test_win32.cpp
  exec/case_call_test.cpp
  exec/capture_test.cpp exec/capture_test_posix.cpp exec/capture_test_win32.cpp
  exec/failure_text_test.cpp
  exec/backtrace_posix_test.cpp
  exec/case_ending_test.cpp
  exec/fatal_hook_test.cpp
  report/report_test.cpp
  report/result_log_test.cpp
  report/slow_case_warnings_test.cpp
  report/file_output_test.cpp report/file_output_test_posix.cpp report/file_output_test_win32.cpp
  report/pretty_report_test.cpp
  report/terse_report_test.cpp
  report/json_report_test.cpp
  report/junit_report_test.cpp
  report/failure_facts_test.cpp
  report/github_annotations_test.cpp
  report/step_summary_test.cpp
  report/verdict_reports_test.cpp
  report/number_text_test.cpp
  report/xml_text_test.cpp
  report/terminal_test.cpp
  report/terminfo_test.cpp
  report/terminfo_expand_test.cpp
  os/environment_posix_test.cpp os/environment_win32_test.cpp
  os/locked_append_test.cpp
  os/error_kind_posix_test.cpp os/error_kind_win32_test.cpp
  approval/approval_test.cpp
  approval/abort_ending_test_posix.cpp approval/abort_ending_test_win32.cpp
  approval/machine_consumer_test.cpp
)
keep_platform_sources(runner_test_sources)
add_executable(runner_tests ${runner_test_sources})
target_link_libraries(runner_tests PRIVATE runner test_support GTest::gtest_main project_warnings)
compile_test_files(runner_tests)
set_source_files_properties(settings_test.cpp PROPERTIES
  COMPILE_DEFINITIONS "RUNNER_SOURCE_DIR=\"${CMAKE_CURRENT_SOURCE_DIR}\"")
# A table's rows are named after their name field; their printed bytes stay
# out of the CTest name.
discover_gtests(runner_tests NO_PRETTY_VALUES)

set_source_files_properties(case_registration_test.cpp readme_test.cpp PROPERTIES
  COMPILE_DEFINITIONS "PROJECT_ROOT=\"${PROJECT_SOURCE_DIR}\"")

# A program the runner's tests start: built with the runner, before them.
function(add_runner_test_fixture name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE runner project_warnings)
  add_dependencies(runner_tests ${name})
endfunction()

# The header's own registration examples must compile under the warnings.
add_library(header_examples OBJECT header_examples.cpp)
target_link_libraries(header_examples PRIVATE runner project_warnings)

# Dies the ways a case might, for the fatal-hook tests.
set(fatal_hook_fixture_sources exec/fatal_hook_fixture.cpp
  exec/memory_fault_test_posix.cpp exec/memory_fault_test_win32.cpp)
keep_platform_sources(fatal_hook_fixture_sources)
add_runner_test_fixture(fatal_hook_fixture ${fatal_hook_fixture_sources})
set_source_files_properties(exec/fatal_hook_test.cpp PROPERTIES
  COMPILE_DEFINITIONS "FATAL_HOOK_FIXTURE=\"$<TARGET_FILE:fatal_hook_fixture>\"")

# Prints and is ignored with what XML and JSON must escape; the report
# consumer tests feed its JSON and JUnit reports to xmllint and python3.
add_runner_test_fixture(markup_fixture approval/markup_fixture.cpp)
set_source_files_properties(approval/machine_consumer_test.cpp PROPERTIES COMPILE_DEFINITIONS
  "MARKUP_FIXTURE_PATH=\"$<TARGET_FILE:markup_fixture>\";RETRY_FIXTURE_PATH=\"$<TARGET_FILE:retry_fixture>\";APPROVAL_FIXTURE_PATH=\"$<TARGET_FILE:approval_fixture>\";CONSUMER_SCRIPT_DIR=\"${CMAKE_CURRENT_SOURCE_DIR}/approval\";JUNIT_SCHEMA_PATH=\"${CMAKE_CURRENT_SOURCE_DIR}/report/junit_report.xsd\"")

# Whole reports are approved: approval_test.cpp runs this fixture and compares
# its scrubbed output with approval/approved/.
add_runner_test_fixture(approval_fixture approval/fixture.cpp)
# Its cases fail or pass by their attempt, for the runs with RUNNER_RETRIES.
add_runner_test_fixture(retry_fixture approval/retry_fixture.cpp)
add_runner_test_fixture(skip_fixture approval/skip_fixture.cpp)
add_runner_test_fixture(duplicate_fixture approval/duplicate_fixture.cpp)
# Tables: approved listings and selections, and CTest running each passing
# row by its name.
add_runner_test_fixture(table_fixture approval/table_fixture.cpp)
runner_discover_tests(table_fixture TEST_PREFIX "table_fixture/" SKIP "wrong"
                      DISCOVERY_MODE POST_BUILD)
set_source_files_properties(approval/approval_test.cpp PROPERTIES COMPILE_DEFINITIONS
  "APPROVAL_FIXTURE=\"$<TARGET_FILE:approval_fixture>\";RETRY_FIXTURE=\"$<TARGET_FILE:retry_fixture>\";SKIP_FIXTURE=\"$<TARGET_FILE:skip_fixture>\";TABLE_FIXTURE=\"$<TARGET_FILE:table_fixture>\";DUPLICATE_FIXTURE=\"$<TARGET_FILE:duplicate_fixture>\";APPROVED_DIR=\"${CMAKE_CURRENT_SOURCE_DIR}/approval/approved\"")

# runner_discover_tests: a fixture of names that CMake, CTest or the command
# line could take for syntax, registered here at build time (its ignored case
# shows as disabled) and driven through a scratch project by discovery_tests.
add_executable(discovery_fixture cmake/discovery_fixture.cpp)
target_link_libraries(discovery_fixture PRIVATE runner_main project_warnings)
runner_discover_tests(discovery_fixture TEST_PREFIX "discovery_fixture/" DISCOVERY_MODE POST_BUILD)
add_executable(discovery_fixture_rebuilt cmake/discovery_fixture.cpp)
target_compile_definitions(discovery_fixture_rebuilt PRIVATE DISCOVERY_FIXTURE_REBUILT)
target_link_libraries(discovery_fixture_rebuilt PRIVATE runner_main project_warnings)
add_executable(empty_fixture cmake/empty_fixture.cpp)
target_link_libraries(empty_fixture PRIVATE runner_main project_warnings)

add_executable(discovery_tests cmake/discovery_test.cpp)
target_link_libraries(discovery_tests PRIVATE json_reader test_support GTest::gtest_main
                      project_warnings)
compile_test_files(discovery_tests)
target_include_directories(discovery_tests PRIVATE ${PROJECT_SOURCE_DIR})
add_dependencies(discovery_tests discovery_fixture discovery_fixture_rebuilt empty_fixture)
target_compile_definitions(discovery_tests PRIVATE
  "PROJECT_ROOT=\"${PROJECT_SOURCE_DIR}\""
  "RUNNER_CMAKE_DIR=\"${CMAKE_CURRENT_SOURCE_DIR}/cmake\""
  "DISCOVERY_PROJECT=\"${CMAKE_CURRENT_SOURCE_DIR}/cmake/discovery_project\""
  "AWKWARD_FIXTURE=\"$<TARGET_FILE:discovery_fixture>\""
  "AWKWARD_FIXTURE_REBUILT=\"$<TARGET_FILE:discovery_fixture_rebuilt>\""
  "EMPTY_FIXTURE=\"$<TARGET_FILE:empty_fixture>\"")
discover_gtests(discovery_tests)

# A project that adds the runner from source (examples/subproject), configured
# in a scratch directory: what its install would take of the runner.
add_executable(subproject_tests cmake/subproject_test.cpp)
target_link_libraries(subproject_tests PRIVATE json_reader test_support GTest::gtest_main
                      project_warnings)
compile_test_files(subproject_tests)
target_compile_definitions(subproject_tests PRIVATE
  "SUBPROJECT_DIR=\"${PROJECT_SOURCE_DIR}/examples/subproject\"")
discover_gtests(subproject_tests)

# Hangs and crashes in named ways, for the tests of hung and crashed cases.
add_runner_test_fixture(case_ending_fixture exec/case_ending_fixture.cpp)
link_statically_where_possible(case_ending_fixture)
set_source_files_properties(exec/case_ending_test.cpp PROPERTIES
  COMPILE_DEFINITIONS "CASE_ENDING_FIXTURE=\"$<TARGET_FILE:case_ending_fixture>\";JUNIT_SCHEMA_PATH=\"${CMAKE_CURRENT_SOURCE_DIR}/report/junit_report.xsd\"")

# A value a check cannot show stops the build with one line that says so.
add_test(NAME check_unprintable_type_compile_error
         COMMAND ${CMAKE_COMMAND} -D "COMPILER=${CMAKE_CXX_COMPILER}"
                 -D "PROJECT_ROOT=${PROJECT_SOURCE_DIR}"
                 -P "${CMAKE_CURRENT_SOURCE_DIR}/check_unprintable_test.cmake")

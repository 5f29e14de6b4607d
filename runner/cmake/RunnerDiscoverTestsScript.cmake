# The working half of runner_discover_tests: lists a test executable's cases
# and writes the CTest file that registers them. Included by CTest at test
# time, run with `cmake -D RUNNER_DISCOVERY_SETTINGS=<file> -P` at build time.
#
# The listing is kept in plain string variables and cut at line feeds; it
# never becomes a CMake list, where ";" and "[" in a name would split or
# glue entries.

cmake_policy(VERSION 3.25)

# Quotes `text` as a bracket argument whose closing bracket the text cannot
# end early, so the text reaches the command byte for byte.
function(_runner_bracket out text)
  set(equals "")
  while(TRUE)
    string(LENGTH "${text}" length)
    string(FIND "${text}]${equals}]" "]${equals}]" first_close)
    if(first_close EQUAL length)
      break()
    endif()
    string(APPEND equals "=")
  endwhile()
  # A line feed right after the opening bracket is dropped; give it one to drop.
  set(lead "")
  if(text MATCHES "^[\r\n]")
    set(lead "\n")
  endif()
  set(${out} "[${equals}[${lead}${text}]${equals}]" PARENT_SCOPE)
endfunction()

# Appends each element of the named lists to `text`, bracket-quoted, after a
# space. The lists are walked with foreach, which keeps an escaped ";" inside
# its element.
function(_runner_append_quoted text)
  set(appended "${${text}}")
  foreach(list_name IN LISTS ARGN)
    foreach(item IN LISTS ${list_name})
      _runner_bracket(quoted "${item}")
      string(APPEND appended " ${quoted}")
    endforeach()
  endforeach()
  set(${text} "${appended}" PARENT_SCOPE)
endfunction()

# The runner's own limit for a case under CTest's TIMEOUT of `timeout` whole
# seconds: a tenth shorter (by 0.5 s to 10 s), so that the runner reports
# the hung case with its stack before CTest kills the process. Empty for a
# time-out that is not a positive whole number.
function(_runner_case_timeout out timeout)
  set(${out} "" PARENT_SCOPE)
  if(NOT timeout MATCHES "^[0-9]+$" OR timeout EQUAL 0)
    return()
  endif()
  math(EXPR limit "${timeout} * 1000")
  math(EXPR margin "${limit} / 10")
  if(margin LESS 500)
    set(margin 500)
  elseif(margin GREATER 10000)
    set(margin 10000)
  endif()
  math(EXPR shorter "${limit} - ${margin}")
  math(EXPR whole "${shorter} / 1000")
  math(EXPR thousandths "${shorter} % 1000 + 1000")
  string(SUBSTRING "${thousandths}" 1 3 thousandths)
  set(${out} "${whole}.${thousandths}" PARENT_SCOPE)
endfunction()

# Appends ` <name> <value>` to `text`, the value bracket-quoted whole.
function(_runner_append_property text name value)
  _runner_bracket(quoted "${value}")
  set(${text} "${${text}} ${name} ${quoted}" PARENT_SCOPE)
endfunction()

# The lines that register one case.
function(_runner_case_lines out line)
  set(${out} "" PARENT_SCOPE)
  string(JSON kind ERROR_VARIABLE error GET "${line}" type)
  if(error OR NOT kind MATCHES "^(test|benchmark)$")
    return()
  endif()
  string(JSON name GET "${line}" name)
  string(JSON is_ignored GET "${line}" ignore)
  string(JSON source_path GET "${line}" source_path)
  string(JSON start_line GET "${line}" start_line)

  set(run_args --exact --test-threads 1)
  if(is_ignored AND _runner_include_ignored)
    list(APPEND run_args --include-ignored)
  endif()
  set(executable "${_runner_executable}")
  _runner_bracket(test_name "${_runner_prefix}${name}${_runner_suffix}")
  _runner_bracket(case_name "${name}")
  set(command "")
  _runner_append_quoted(command _runner_emulator executable _runner_extra_args run_args)
  set(text "add_test(${test_name}${command} -- ${case_name})\n")

  # A name that no longer selects a case runs nothing and would pass: the
  # runner's "running 0 tests" (pretty, terse) or a test count of 0 (JSON)
  # fails it.
  set(properties "")
  _runner_append_property(properties FAIL_REGULAR_EXPRESSION "running 0 tests;\"test_count\": 0 ")
  _runner_append_property(properties WORKING_DIRECTORY "${_runner_working_directory}")
  if(NOT IS_ABSOLUTE "${source_path}")
    set(source_path "${_runner_source_root}/${source_path}")
  endif()
  _runner_append_property(properties DEF_SOURCE_LINE "${source_path}:${start_line}")
  if(is_ignored AND NOT _runner_include_ignored)
    _runner_append_property(properties DISABLED TRUE)
  endif()
  if(_runner_labels)
    _runner_append_property(properties LABELS "${_runner_labels}")
  endif()
  if(_runner_timeout)
    _runner_append_property(properties TIMEOUT "${_runner_timeout}")
    _runner_case_timeout(case_timeout "${_runner_timeout}")
    if(case_timeout)
      _runner_append_property(properties ENVIRONMENT_MODIFICATION "RUNNER_CASE_TIMEOUT=set:${case_timeout}")
    endif()
  endif()
  # The caller's own properties come last, so they may replace the above.
  _runner_append_quoted(properties _runner_properties)
  string(APPEND text "set_tests_properties(${test_name} PROPERTIES${properties})\n")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The lines that register every case of one listing, cut at line feeds a
# chunk at a time so a long listing is not copied once per line.
function(_runner_listing_lines out listing)
  set(text "")
  while(NOT listing STREQUAL "")
    string(SUBSTRING "${listing}" 0 65536 chunk)
    string(FIND "${chunk}" "\n" last_break REVERSE)
    if(last_break EQUAL -1)
      set(chunk "${listing}")
      set(listing "")
    else()
      string(SUBSTRING "${listing}" 0 ${last_break} chunk)
      math(EXPR rest_start "${last_break} + 1")
      string(SUBSTRING "${listing}" ${rest_start} -1 listing)
    endif()
    while(NOT chunk STREQUAL "")
      string(FIND "${chunk}" "\n" break_at)
      if(break_at EQUAL -1)
        set(line "${chunk}")
        set(chunk "")
      else()
        string(SUBSTRING "${chunk}" 0 ${break_at} line)
        math(EXPR rest_start "${break_at} + 1")
        string(SUBSTRING "${chunk}" ${rest_start} -1 chunk)
      endif()
      _runner_case_lines(case_text "${line}")
      string(APPEND text "${case_text}")
    endwhile()
  endwhile()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# A test that fails with `message`, standing for cases that could not be
# registered; the other targets' tests are untouched.
function(_runner_failure_lines out name message)
  _runner_bracket(test_name "${name}")
  _runner_bracket(quoted_message "${message}")
  _runner_bracket(command "${_runner_command}")
  set(${out} "add_test(${test_name} ${command} -E echo ${quoted_message})
set_tests_properties(${test_name} PROPERTIES WILL_FAIL TRUE)\n" PARENT_SCOPE)
endfunction()

function(_runner_write_tests_file text)
  file(WRITE "${_runner_tests_file}.new" "${text}")
  file(RENAME "${_runner_tests_file}.new" "${_runner_tests_file}")
endfunction()

# Lists the cases and writes the file that registers them.
function(_runner_discover)
  set(list_args -Z unstable-options --list --format json)
  if(_runner_exact)
    list(APPEND list_args --exact)
  endif()
  foreach(pattern IN LISTS _runner_skip)
    list(APPEND list_args --skip "${pattern}")
  endforeach()
  if(_runner_filters)
    list(APPEND list_args -- ${_runner_filters})
  endif()
  set(timeout "")
  if(_runner_discovery_timeout GREATER 0)
    set(timeout TIMEOUT ${_runner_discovery_timeout})
  endif()
  execute_process(
    COMMAND "${_runner_command}" -E env RUNNER_UNSTABLE=1
            ${_runner_emulator} "${_runner_executable}" ${list_args}
    WORKING_DIRECTORY "${_runner_working_directory}"
    OUTPUT_VARIABLE listing
    ERROR_VARIABLE errors
    RESULT_VARIABLE status
    ${timeout})
  if(NOT status EQUAL 0 OR NOT listing MATCHES "\"event\": \"completed\"")
    set(message "listing the cases of ${_runner_executable} failed (${status}): ${errors}")
    message(WARNING "${message}")
    _runner_failure_lines(text "${_runner_target}: case discovery failed" "${message}")
  else()
    _runner_listing_lines(text "${listing}")
  endif()
  _runner_write_tests_file("${text}")
endfunction()

# At test time: registers a failing stand-in while the executable is not
# built; in PRE_TEST mode lists the cases again when the executable or the
# discovery settings are newer than the tests file.
function(_runner_refresh_tests mode settings_file)
  if(NOT EXISTS "${_runner_executable}")
    _runner_failure_lines(text "${_runner_target}_NOT_BUILT"
                          "${_runner_executable} is not built")
    _runner_write_tests_file("${text}")
  elseif(mode STREQUAL "POST_BUILD")
    if(NOT EXISTS "${_runner_tests_file}")
      _runner_failure_lines(text "${_runner_target}_NOT_DISCOVERED"
                            "the cases of ${_runner_target} are listed when it is built: build it")
      _runner_write_tests_file("${text}")
    endif()
  elseif(NOT EXISTS "${_runner_tests_file}"
         OR "${_runner_executable}" IS_NEWER_THAN "${_runner_tests_file}"
         OR "${settings_file}" IS_NEWER_THAN "${_runner_tests_file}"
         OR "${CMAKE_CURRENT_FUNCTION_LIST_FILE}" IS_NEWER_THAN "${_runner_tests_file}")
    _runner_discover()
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND DEFINED RUNNER_DISCOVERY_SETTINGS)
  include("${RUNNER_DISCOVERY_SETTINGS}")
  _runner_discover()
endif()

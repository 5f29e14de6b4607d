# runner_discover_tests(<target> ...): one CTest test per case of a test
# executable built on the runner, read from its JSON listing.
#
#   runner_discover_tests(<target>
#     [TEST_PREFIX <text>] [TEST_SUFFIX <text>]
#     [EXTRA_ARGS <arg>...]          given to every case's run
#     [FILTERS <filter>...] [SKIP <pattern>...] [EXACT]
#                                    register only the cases these select,
#                                    as the runner's own filters would
#     [LABELS <label>...] [TIMEOUT <seconds>]
#                                    TIMEOUT also sets RUNNER_CASE_TIMEOUT a
#                                    tenth shorter (by 0.5 s to 10 s)
#     [PROPERTIES <name> <value>...] set on every test of this call only
#     [INCLUDE_IGNORED]              run ignored cases instead of disabling them
#     [WORKING_DIRECTORY <dir>]
#     [SOURCE_ROOT <dir>]            base of the relative source paths the
#                                    listing shows (default: RUNNER_SOURCE_ROOT,
#                                    else the top-level source directory)
#     [DISCOVERY_MODE PRE_TEST|POST_BUILD]
#     [DISCOVERY_TIMEOUT <seconds>]) 0 waits for the listing without limit
#
# Each test runs `<target> [EXTRA_ARGS] --exact --test-threads 1 -- <name>`.
# The listing is decoded line by line and every value is written back in
# bracket quoting, so no character of a name (";", "[", "]=]", "$", "\",
# a leading "-", ...) is taken as CMake syntax or as an option.

include("${CMAKE_CURRENT_LIST_DIR}/RunnerDiscoverTestsScript.cmake")

# Appends `set(<variable> <value>)` in bracket quoting, whatever the value holds.
function(_runner_discovery_set out variable value)
  _runner_bracket(quoted "${value}")
  set(${out} "${${out}}set(${variable} ${quoted})\n" PARENT_SCOPE)
endfunction()

function(runner_discover_tests target)
  set(script "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/RunnerDiscoverTestsScript.cmake")
  cmake_parse_arguments(PARSE_ARGV 1 arg
    "INCLUDE_IGNORED;EXACT"
    "TEST_PREFIX;TEST_SUFFIX;TIMEOUT;WORKING_DIRECTORY;SOURCE_ROOT;DISCOVERY_MODE;DISCOVERY_TIMEOUT"
    "EXTRA_ARGS;FILTERS;SKIP;LABELS;PROPERTIES")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "runner_discover_tests: unknown arguments: ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT TARGET ${target})
    message(FATAL_ERROR "runner_discover_tests: ${target} is not a target")
  endif()
  if(NOT arg_DISCOVERY_MODE)
    set(arg_DISCOVERY_MODE PRE_TEST)
  endif()
  if(NOT arg_DISCOVERY_MODE MATCHES "^(PRE_TEST|POST_BUILD)$")
    message(FATAL_ERROR "runner_discover_tests: DISCOVERY_MODE must be PRE_TEST or POST_BUILD")
  endif()
  if(NOT DEFINED arg_DISCOVERY_TIMEOUT)
    set(arg_DISCOVERY_TIMEOUT 300)
  endif()
  if(NOT arg_WORKING_DIRECTORY)
    set(arg_WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
  endif()
  if(NOT arg_SOURCE_ROOT)
    if(RUNNER_SOURCE_ROOT)
      set(arg_SOURCE_ROOT "${RUNNER_SOURCE_ROOT}")
    else()
      set(arg_SOURCE_ROOT "${CMAKE_SOURCE_DIR}")
    endif()
  endif()

  # Several calls may name one target (each with its own filters and
  # properties): each gets files of its own.
  get_property(count TARGET ${target} PROPERTY RUNNER_DISCOVERY_COUNT)
  if(NOT count)
    set(count 0)
  endif()
  math(EXPR count "${count} + 1")
  set_property(TARGET ${target} PROPERTY RUNNER_DISCOVERY_COUNT ${count})
  set(stem "${CMAKE_CURRENT_BINARY_DIR}/${target}_runner_cases_${count}")
  # A multi-configuration generator builds the target once per
  # configuration: each gets its own settings and tests files, and CTest
  # reads those of the configuration it runs (-C).
  get_property(multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
  set(config_stem "${stem}")
  if(multi_config)
    set(config_stem "${stem}_$<CONFIG>")
  endif()

  get_property(emulator TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR)
  set(settings "")
  _runner_discovery_set(settings _runner_executable "$<TARGET_FILE:${target}>")
  _runner_discovery_set(settings _runner_emulator "${emulator}")
  _runner_discovery_set(settings _runner_target "${target}")
  _runner_discovery_set(settings _runner_tests_file "${config_stem}_tests.cmake")
  _runner_discovery_set(settings _runner_prefix "${arg_TEST_PREFIX}")
  _runner_discovery_set(settings _runner_suffix "${arg_TEST_SUFFIX}")
  _runner_discovery_set(settings _runner_extra_args "${arg_EXTRA_ARGS}")
  _runner_discovery_set(settings _runner_filters "${arg_FILTERS}")
  _runner_discovery_set(settings _runner_skip "${arg_SKIP}")
  _runner_discovery_set(settings _runner_exact "${arg_EXACT}")
  _runner_discovery_set(settings _runner_labels "${arg_LABELS}")
  _runner_discovery_set(settings _runner_timeout "${arg_TIMEOUT}")
  # Under runner_warm_wine_server (RunnerWine.cmake) each test needs the
  # wine server it starts; the caller's own properties still come after.
  get_property(wine_fixture GLOBAL PROPERTY RUNNER_WINE_SERVER_FIXTURE)
  if(wine_fixture)
    list(PREPEND arg_PROPERTIES FIXTURES_REQUIRED ${wine_fixture})
  endif()
  _runner_discovery_set(settings _runner_properties "${arg_PROPERTIES}")
  _runner_discovery_set(settings _runner_include_ignored "${arg_INCLUDE_IGNORED}")
  _runner_discovery_set(settings _runner_working_directory "${arg_WORKING_DIRECTORY}")
  _runner_discovery_set(settings _runner_source_root "${arg_SOURCE_ROOT}")
  _runner_discovery_set(settings _runner_discovery_timeout "${arg_DISCOVERY_TIMEOUT}")
  _runner_discovery_set(settings _runner_command "${CMAKE_COMMAND}")
  file(GENERATE OUTPUT "${config_stem}_settings.cmake" CONTENT "${settings}")

  if(arg_DISCOVERY_MODE STREQUAL "POST_BUILD")
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND "${CMAKE_COMMAND}" -D "RUNNER_DISCOVERY_SETTINGS=${config_stem}_settings.cmake"
              -P "${script}"
      BYPRODUCTS "${config_stem}_tests.cmake"
      VERBATIM)
  endif()
  # CTest reads this file before it runs or lists anything; at test time it
  # first lists the cases again when the executable is newer than the tests.
  set(include_file "${stem}_include.cmake")
  if(multi_config)
    # `ctest` without -C reads the configuration a plain build makes.
    set(default_config "${CMAKE_DEFAULT_BUILD_TYPE}")
    if(NOT default_config)
      list(GET CMAKE_CONFIGURATION_TYPES 0 default_config)
    endif()
    _runner_bracket(missing_name "${target}_NOT_AVAILABLE")
    _runner_bracket(command "${CMAKE_COMMAND}")
    file(WRITE "${include_file}"
      "set(_runner_config \"\${CTEST_CONFIGURATION_TYPE}\")\n"
      "if(_runner_config STREQUAL \"\")\n"
      "  set(_runner_config [==[${default_config}]==])\n"
      "endif()\n"
      "set(_runner_stem [==[${stem}]==])\n"
      "set(_runner_settings \"\${_runner_stem}_\${_runner_config}_settings.cmake\")\n"
      "if(EXISTS \"\${_runner_settings}\")\n"
      "  include(\"\${_runner_settings}\")\n"
      "  include([==[${script}]==])\n"
      "  _runner_refresh_tests(${arg_DISCOVERY_MODE} \"\${_runner_settings}\")\n"
      "  include(\"\${_runner_tests_file}\")\n"
      "else()\n"
      "  add_test(${missing_name} ${command} -E echo \"the build has no configuration \${_runner_config}\")\n"
      "  set_tests_properties(${missing_name} PROPERTIES WILL_FAIL TRUE)\n"
      "endif()\n")
  else()
    file(WRITE "${include_file}"
      "include([==[${stem}_settings.cmake]==])\n"
      "include([==[${script}]==])\n"
      "_runner_refresh_tests(${arg_DISCOVERY_MODE} [==[${stem}_settings.cmake]==])\n"
      "include([==[${stem}_tests.cmake]==])\n")
  endif()
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()

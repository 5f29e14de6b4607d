# runner_warm_wine_server(): for a build whose tests run under wine (its
# CMAKE_CROSSCOMPILING_EMULATOR names wine, as a mingw-w64 cross build's
# toolchain file sets it), ctest starts one persistent wine server before it
# lists or runs any test and stops it after the last, so no test pays for a
# cold start of wine. Elsewhere it does nothing.
#
# Call it once, in the directory of your tests, after enable_testing() and
# before runner_discover_tests: the tests runner_discover_tests registers
# after it need the server themselves. Give your other tests (add_test,
# gtest_discover_tests) ${RUNNER_WINE_TEST_PROPERTIES} among their
# properties; it is empty where the tests do not run under wine.

set(_runner_wine_server_start "${CMAKE_CURRENT_LIST_DIR}/RunnerWineServerStart.cmake")

function(runner_warm_wine_server)
  set(RUNNER_WINE_TEST_PROPERTIES "" PARENT_SCOPE)
  if(NOT CMAKE_CROSSCOMPILING_EMULATOR MATCHES "wine")
    return()
  endif()
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${_runner_wine_server_start}")
  add_test(NAME runner_wine_server_end COMMAND wineserver -k)
  set_tests_properties(runner_wine_server_end PROPERTIES FIXTURES_CLEANUP runner_wine_server)
  set_property(GLOBAL PROPERTY RUNNER_WINE_SERVER_FIXTURE runner_wine_server)
  set(RUNNER_WINE_TEST_PROPERTIES FIXTURES_REQUIRED runner_wine_server PARENT_SCOPE)
endfunction()

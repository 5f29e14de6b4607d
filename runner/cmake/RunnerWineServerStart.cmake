# Read by ctest before it lists or runs any test of a build whose tests run
# under wine (runner_warm_wine_server, RunnerWine.cmake). A wine server starts
# its services on first use, and they keep the output pipe of whatever started
# them: a server started by a test or by a test listing would make ctest wait
# for that pipe forever, and one that ends after each program would cost every
# test seconds of start-up. So the server starts here, persistent, with its
# standard streams on the null device; the runner_wine_server_end test
# (FIXTURES_CLEANUP) stops it after the run. (`wineserver -p` fails when a
# server runs already; that one is used.)
execute_process(COMMAND wineserver -p INPUT_FILE /dev/null OUTPUT_FILE /dev/null ERROR_FILE /dev/null)
execute_process(COMMAND wine cmd /c exit INPUT_FILE /dev/null OUTPUT_FILE /dev/null ERROR_FILE /dev/null
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(WARNING "`wine cmd /c exit` failed (${result}): the tests cannot run under wine")
endif()

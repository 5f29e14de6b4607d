# find_package(runner CONFIG): runner::runner (the library with its usage
# requirements), runner::main (an entry that runs the registered cases) and
# runner_discover_tests() and runner_warm_wine_server().
#
# Failure locations are made relative to RUNNER_SOURCE_ROOT when it is set
# before find_package, else to the consumer's top-level source directory.
include(CMakeFindDependencyMacro)
find_dependency(Threads)

if(NOT TARGET runner::runner)
  include("${CMAKE_CURRENT_LIST_DIR}/runnerTargets.cmake")
  include("${CMAKE_CURRENT_LIST_DIR}/RunnerSourceRoot.cmake")
  if(NOT RUNNER_SOURCE_ROOT)
    set(RUNNER_SOURCE_ROOT "${CMAKE_SOURCE_DIR}")
  endif()
  runner_source_root_options(_runner_options "${RUNNER_SOURCE_ROOT}" "${CMAKE_BINARY_DIR}")
  set_property(TARGET runner::runner APPEND PROPERTY INTERFACE_COMPILE_OPTIONS ${_runner_options})
  unset(_runner_options)
endif()
include("${CMAKE_CURRENT_LIST_DIR}/RunnerDiscoverTests.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/RunnerWine.cmake")

# How the build picks a system's code, the one way for every target: a
# concern that differs between systems has one file per system side by side,
# named after the system it serves, and a target lists every side; this
# keeps those of the system the build is for.
#   x_posix.cpp  POSIX (written for Linux with glibc: the README says where)
#   x_linux.cpp  Linux alone
#   x_win32.cpp  Windows
# Tests are named the same way: a test of what only one system has is
# x_posix_test.cpp or x_win32_test.cpp, a test's own seam x_test_posix.cpp.

# Drops from the list named `list_var` the files of other systems.
function(keep_platform_sources list_var)
  if(WIN32)
    set(other_systems "posix|linux")
  elseif(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    set(other_systems "win32")
  else()
    set(other_systems "win32|linux")
  endif()
  set(kept ${${list_var}})
  list(FILTER kept EXCLUDE REGEX "_(${other_systems})(_test)?\\.cpp$")
  set(${list_var} ${kept} PARENT_SCOPE)
endfunction()

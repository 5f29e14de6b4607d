# runner_source_root_options(<out> <source root> <build root>): the compile
# options that make __FILE__, and so every failure location and listed
# source path, relative to <source root>: one map for absolute paths and one
# for paths a compiler launcher (ccache's base_dir) rewrites relative to the
# build directory.
function(runner_source_root_options out source_root build_root)
  set(options "-fmacro-prefix-map=${source_root}/=")
  file(RELATIVE_PATH build_to_source "${build_root}" "${source_root}")
  string(REGEX REPLACE "/$" "" build_to_source "${build_to_source}")
  if(build_to_source MATCHES "^\\.\\.")
    list(APPEND options "-fmacro-prefix-map=${build_to_source}/=")
  endif()
  set(${out} "${options}" PARENT_SCOPE)
endfunction()

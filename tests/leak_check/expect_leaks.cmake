# Runs the leaking program with the project's leak suppressions and fails unless the checker
# reports both handles it leaked. Called as
#   cmake -DPROGRAM=<path> -DSUPPRESSIONS=<path> -P expect_leaks.cmake
set(ENV{ASAN_OPTIONS} "detect_leaks=1:abort_on_error=0")
set(ENV{LSAN_OPTIONS} "suppressions=${SUPPRESSIONS}:print_suppressions=0:fast_unwind_on_malloc=0")
# GLib's slice allocator would otherwise hide a forgotten GObject inside its own blocks.
set(ENV{G_SLICE} "always-malloc")
execute_process(COMMAND ${PROGRAM} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(report "${out}${err}")
if(status EQUAL 0)
  message(FATAL_ERROR "the leak checker reported nothing:\n${report}")
endif()
foreach(handle leak_surface leak_context)
  string(FIND "${report}" "in ${handle} " found)
  if(found EQUAL -1)
    message(FATAL_ERROR "no leak reported for ${handle}:\n${report}")
  endif()
endforeach()
message(STATUS "the leaked surface and context were both reported")

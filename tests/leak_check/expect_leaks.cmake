# Runs a leaking program with the project's leak suppressions and fails unless the checker
# reports every expected leak. Called as
#   cmake -DPROGRAM=<path> -DSUPPRESSIONS=<path> [-DARGUMENT=<arg>] -DEXPECTED=<text;...>
#         -P expect_leaks.cmake
# Each text of EXPECTED must appear in the report. With -DCLEAN=ON the program must instead end
# with status 0 and the checker report nothing.
set(ENV{ASAN_OPTIONS} "detect_leaks=1:abort_on_error=0")
set(ENV{LSAN_OPTIONS} "suppressions=${SUPPRESSIONS}:print_suppressions=0:fast_unwind_on_malloc=0")
# GLib's slice allocator would otherwise hide a forgotten GObject inside its own blocks.
set(ENV{G_SLICE} "always-malloc")
execute_process(COMMAND ${PROGRAM} ${ARGUMENT} RESULT_VARIABLE status OUTPUT_VARIABLE out
                ERROR_VARIABLE err)
set(report "${out}${err}")
if(CLEAN)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the suppressions leave leaks the libraries make reported:\n${report}")
  endif()
  message(STATUS "nothing reported")
  return()
endif()
if(status EQUAL 0)
  message(FATAL_ERROR "the leak checker reported nothing:\n${report}")
endif()
foreach(text ${EXPECTED})
  string(FIND "${report}" "${text}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "no leak reported with \"${text}\":\n${report}")
  endif()
endforeach()
message(STATUS "every expected leak was reported")

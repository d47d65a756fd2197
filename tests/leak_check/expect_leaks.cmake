# Runs a leaking program with the project's leak suppressions and fails unless the checker
# reports every expected leak. Called as
#   cmake -DPROGRAM=<path> -DSUPPRESSIONS=<path> [-DARGUMENT=<arg>] -DEXPECTED=<text;...>
#         -P expect_leaks.cmake
# The program runs twice: with the fast unwinder the tests use, where the leaks must be reported
# (a leak made inside a system library is reported without our frames there), and with full
# unwinding, where the report must name each text of EXPECTED. With -DCLEAN=ON the program must
# instead end with status 0 and the checker report nothing, in both runs.
set(ENV{ASAN_OPTIONS} "detect_leaks=1:abort_on_error=0")
# GLib's slice allocator would otherwise hide a forgotten GObject inside its own blocks.
set(ENV{G_SLICE} "always-malloc")

foreach(unwinding fast full)
  set(options "suppressions=${SUPPRESSIONS}:print_suppressions=0")
  if(unwinding STREQUAL "full")
    string(APPEND options ":fast_unwind_on_malloc=0")
  endif()
  set(ENV{LSAN_OPTIONS} "${options}")
  execute_process(COMMAND ${PROGRAM} ${ARGUMENT} RESULT_VARIABLE status OUTPUT_VARIABLE out
                  ERROR_VARIABLE err)
  set(report "${out}${err}")
  if(CLEAN)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR
              "with ${unwinding} unwinding the suppressions leave leaks the libraries make "
              "reported:\n${report}")
    endif()
    continue()
  endif()
  string(FIND "${report}" "leak of" found)
  if(status EQUAL 0 OR found EQUAL -1)
    message(FATAL_ERROR "with ${unwinding} unwinding the leak checker reported nothing:\n${report}")
  endif()
  if(unwinding STREQUAL "full")
    foreach(text ${EXPECTED})
      string(FIND "${report}" "${text}" found)
      if(found EQUAL -1)
        message(FATAL_ERROR "no leak reported with \"${text}\":\n${report}")
      endif()
    endforeach()
  endif()
endforeach()
if(CLEAN)
  message(STATUS "nothing reported")
else()
  message(STATUS "every expected leak was reported")
endif()

# Run by CTest before it runs anything: registers one test per GoogleTest suite of a test
# program, so that a large program starts once per suite rather than once per test.
# Expects _exe (the test program), _label, _prefix and _list (the file written here).
if(NOT EXISTS "${_exe}")
  add_test("${_prefix}NOT_BUILT" "${_exe}")
  return()
endif()

# Each test's cost, so that CTest starts the longest first and a run in parallel has no long
# test left running alone at its end, in a fresh build folder too (CTest keeps its own record of
# the times in a build folder, starting from these costs). cmake/test_costs.tsv
# holds what each test took when last measured (name, seconds; the first two columns of the
# test-cost.tsv scripts/test-cost.sh writes, slowest first). A test not in it counts as the
# middle one of those that are.
set(_costs "${CMAKE_CURRENT_LIST_DIR}/test_costs.tsv")
include("${CMAKE_CURRENT_LIST_DIR}/test_costs.cmake")
darv_read_test_costs("${_costs}" _cost)

# One test per suite; a suite named ...Journey drives the whole program as a writer does and is
# labelled "journey" as well, so that `ctest -L journey` runs those alone.
macro(_suite_test name)
  set(_labels "${_label}")
  if("${name}" MATCHES "Journey$")
    set(_labels "${_label};journey")
  endif()
  set(_cost "${_cost_default}")
  if(DEFINED "_cost_of_${_prefix}${name}")
    set(_cost "${_cost_of_${_prefix}${name}}")
  endif()
  string(APPEND body "add_test(\"${_prefix}${name}\" \"${_exe}\" \"--gtest_filter=${name}.*\")\n"
                     "set_tests_properties(\"${_prefix}${name}\" PROPERTIES LABELS \"${_labels}\"\n"
                     "                    COST ${_cost})\n")
endmacro()

if(NOT EXISTS "${_list}" OR "${_exe}" IS_NEWER_THAN "${_list}" OR "${_costs}" IS_NEWER_THAN "${_list}")
  execute_process(COMMAND "${_exe}" --gtest_list_tests
                  OUTPUT_VARIABLE listing RESULT_VARIABLE status TIMEOUT 300)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${_exe} --gtest_list_tests failed (${status}):\n${listing}")
  endif()
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(suites "")
  set(suite "")
  set(enabled OFF)
  set(body "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^Running main")
      continue()
    elseif(line MATCHES "^([^ #][^ ]*)\\.")
      # Taken before the macro runs: its own MATCHES replaces CMAKE_MATCH_1.
      set(next "${CMAKE_MATCH_1}")
      if(suite AND enabled)
        _suite_test("${suite}")
      endif()
      set(suite "${next}")
      set(enabled OFF)
    elseif(line MATCHES "^  ([^ #]+)")
      if(NOT CMAKE_MATCH_1 MATCHES "^DISABLED_" AND NOT suite MATCHES "^DISABLED_")
        set(enabled ON)
      endif()
    endif()
  endforeach()
  if(suite AND enabled)
    _suite_test("${suite}")
  endif()
  file(WRITE "${_list}" "${body}")
endif()
include("${_list}")

# darv_read_test_costs(TABLE VAR): reads a table of test costs (a test's name and its seconds,
# a tab between them, a test a line) into VAR_of_<name> for each test in it, and VAR_default:
# the middle cost of those listed (0 when there are none), for a test not in it. A macro, so
# that the variables land in the caller's scope; used at configure time and by CTest alike.
macro(darv_read_test_costs _cost_table _cost_var)
  set(${_cost_var}_default 0)
  if(EXISTS "${_cost_table}")
    file(STRINGS "${_cost_table}" _cost_lines)
    set(_cost_values "")
    foreach(_cost_line IN LISTS _cost_lines)
      if(_cost_line MATCHES "^([^\t]+)\t([0-9.]+)$")
        set("${_cost_var}_of_${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}")
        list(APPEND _cost_values "${CMAKE_MATCH_2}")
      endif()
    endforeach()
    list(LENGTH _cost_values _cost_count)
    if(_cost_count GREATER 0)
      list(SORT _cost_values COMPARE NATURAL)
      math(EXPR _cost_middle "${_cost_count} / 2")
      list(GET _cost_values ${_cost_middle} ${_cost_var}_default)
    endif()
  endif()
endmacro()

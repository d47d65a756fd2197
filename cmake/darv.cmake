# Shared helpers for the component CMakeLists files.
find_package(PkgConfig REQUIRED)

# Precompiled headers. Of a unit's ~90,000 lines after preprocessing, ~80,000 are the standard
# library (and GoogleTest in every test file), parsed again for every unit: they are parsed once
# into a precompiled header instead. Only headers that leave every unit's meaning unchanged
# belong here: the standard library and third-party headers without macros that could clash
# with our names (cmake/pch/spdlog.h adds to spdlog only a declaration that fmt's library holds
# the formatting engine's instance).
#
# Four headers serve every target: the libraries', the tests' (with GoogleTest), and each of
# those with spdlog for the targets that log. g++ uses a precompiled header only in a unit that
# defines every macro the header was made with, to the same value; macros the header never
# mentions may be added. So each header is made by a target of its own that defines nothing of
# ours (the data-folder paths differ between targets and between checkouts, and once made part
# of a header would keep it from serving any other target or checkout), and the targets that use
# it add their own definitions.
option(DARV_PCH "Precompile the standard library and third-party headers" ON)
set(DARV_PCH_STD
  <algorithm> <any> <array> <atomic> <cassert> <charconv> <chrono> <cmath> <compare>
  <condition_variable> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring> <deque> <filesystem>
  <fstream> <functional> <iterator> <limits> <map> <memory> <mutex> <optional> <set> <span>
  <sstream> <string> <string_view> <system_error> <thread> <tuple> <type_traits>
  <unordered_map> <utility> <variant> <vector>)
# What the components' public headers bring in beyond the standard library.
set(DARV_PCH_GRAPHICS <cairo.h>)
# spdlog through a header of ours that also has the units share fmt's formatting engine.
set(DARV_PCH_LOG ${DARV_SOURCE_ROOT}/cmake/pch/spdlog.h)
set(DARV_PCH_TESTS <gtest/gtest.h> <gmock/gmock.h>)
# The components whose targets log, and so are compiled with spdlog's definitions.
set(DARV_LOGGING_COMPONENTS ui app)

# The target that makes the precompiled header of GROUP (libs, libs-log, tests, tests-log).
function(_darv_pch_maker group)
  set(maker darv-pch-${group})
  if(TARGET ${maker})
    return()
  endif()
  set(source ${CMAKE_BINARY_DIR}/darv-pch/${group}.cpp)
  file(GENERATE OUTPUT ${source} CONTENT "// Only here to make the precompiled header.\n")
  add_library(${maker} OBJECT ${source})
  set_target_properties(${maker} PROPERTIES UNITY_BUILD OFF)
  if(NOT TARGET PkgConfig::DARV_PCH_CAIRO)
    pkg_check_modules(DARV_PCH_CAIRO REQUIRED IMPORTED_TARGET GLOBAL cairo)
  endif()
  set(headers ${DARV_PCH_STD} ${DARV_PCH_GRAPHICS})
  target_link_libraries(${maker} PRIVATE PkgConfig::DARV_PCH_CAIRO)
  if(group MATCHES "-log$")
    find_package(spdlog REQUIRED)
    target_link_libraries(${maker} PRIVATE spdlog::spdlog)
    list(APPEND headers ${DARV_PCH_LOG})
  endif()
  if(group MATCHES "^tests")
    find_package(GTest REQUIRED)
    target_link_libraries(${maker} PRIVATE GTest::gtest GTest::gmock)
    list(APPEND headers ${DARV_PCH_TESTS})
  endif()
  target_precompile_headers(${maker} PRIVATE ${headers})
endfunction()

# darv_precompile(TARGET libs|tests [COMPONENT]): TARGET uses the precompiled header of its kind,
# with spdlog in it when COMPONENT is one that logs.
function(darv_precompile target kind)
  if(NOT DARV_PCH)
    return()
  endif()
  set(group ${kind})
  if(ARGC GREATER 2 AND ARGV2 IN_LIST DARV_LOGGING_COMPONENTS)
    set(group ${kind}-log)
  endif()
  _darv_pch_maker(${group})
  target_precompile_headers(${target} REUSE_FROM darv-pch-${group})
endfunction()

# darv_component(NAME core SOURCES ... PUBLIC_DEPS ... PRIVATE_DEPS ...)
# Makes the static library darv-<name> with include/ as its public include folder.
function(darv_component)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(darv-${ARG_NAME} STATIC ${ARG_SOURCES})
  target_include_directories(darv-${ARG_NAME} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
                                             PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_libraries(darv-${ARG_NAME} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  target_compile_definitions(darv-${ARG_NAME} PRIVATE DARV_FONTS_DIR="${DARV_FONTS_DIR}")
  darv_precompile(darv-${ARG_NAME} libs ${ARG_NAME})
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/test_costs.cmake)

# darv_test_costs(): gives the tests of the current folder that are not one per suite their cost
# from cmake/test_costs.tsv, as cmake/suite_tests.cmake gives those that are (the middle cost for
# a test not in it), so that CTest starts them among the others by their length. Run at the end
# of each folder whose tests darv_tests registers, and of the top folder.
function(darv_test_costs)
  set(table ${DARV_SOURCE_ROOT}/cmake/test_costs.tsv)
  get_property(tests DIRECTORY PROPERTY TESTS)
  if(NOT tests OR NOT EXISTS ${table})
    return()
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${table})
  darv_read_test_costs(${table} cost)
  foreach(test IN LISTS tests)
    if(DEFINED "cost_of_${test}")
      set_tests_properties(${test} PROPERTIES COST ${cost_of_${test}})
    else()
      set_tests_properties(${test} PROPERTIES COST ${cost_default})
    endif()
  endforeach()
endfunction()

# darv_tests(LABEL core SOURCES ... DEPS ...)
# One test executable per component, registered with the component's name as CTest label, one
# CTest test per GoogleTest suite (named <label>.<suite>). A sanitizer-built test program takes
# 0.3-0.5 CPU-s to start, and a test over the shipped fonts as much again to set them up once
# per process: started once per test, the starts cost more than most tests. The tests of a
# suite share their process; DARV_TESTS_BY_SUITE=OFF starts each test in a process of its own.
option(DARV_TESTS_BY_SUITE "One CTest test per GoogleTest suite rather than per test" ON)
function(darv_tests)
  cmake_parse_arguments(ARG "" "LABEL" "SOURCES;DEPS" ${ARGN})
  if(NOT DARV_TESTS)
    return()
  endif()
  if(NOT ARG_SOURCES)
    message(STATUS "darv-${ARG_LABEL}: no tests yet")
    return()
  endif()
  set(target darv-${ARG_LABEL}-tests)
  cmake_language(DEFER CALL darv_test_costs)
  add_executable(${target} ${ARG_SOURCES})
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests
                                               ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gtest_main GTest::gmock)
  target_compile_definitions(${target} PRIVATE
    DARV_FONTS_DIR="${DARV_FONTS_DIR}"
    DARV_CORPUS_DIR="${DARV_CORPUS_DIR}"
    DARV_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
  darv_precompile(${target} tests ${ARG_LABEL})
  if(DARV_TESTS_BY_SUITE)
    set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake")
    string(CONCAT include_text
      "set(_exe \"$<TARGET_FILE:${target}>\")\n"
      "set(_label \"${ARG_LABEL}\")\n"
      "set(_prefix \"${ARG_LABEL}.\")\n"
      "set(_list \"${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake\")\n"
      "include(\"${DARV_SOURCE_ROOT}/cmake/suite_tests.cmake\")\n")
    file(GENERATE OUTPUT "${include_file}" CONTENT "${include_text}")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
  else()
    gtest_discover_tests(${target} PROPERTIES LABELS ${ARG_LABEL} DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

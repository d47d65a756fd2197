# Fails naming every file under src/ outside program/ (and main.cpp) that includes a header of
# program/: the program sits on top of the feature folders and the model, so includes run down
# from it and never back up.
#
#   cmake -DSOURCE_DIR=<apps/darv/src> -P includes_one_way.cmake
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()
get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)

file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp)
set(offenders "")
set(checked 0)
foreach(file IN LISTS sources)
  if(file MATCHES "^program/" OR file STREQUAL "main.cpp")
    continue()
  endif()
  math(EXPR checked "${checked} + 1")
  file(STRINGS ${SOURCE_DIR}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*/)?program/")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    list(APPEND offenders "  ${file}: ${line}")
  endforeach()
endforeach()

if(offenders)
  list(JOIN offenders "\n" listed)
  message(FATAL_ERROR "These files include the program from below it; move what they need into "
                      "app/ or their own folder:\n${listed}")
endif()
if(checked EQUAL 0)
  message(FATAL_ERROR "No sources under ${SOURCE_DIR}")
endif()
message(STATUS "${checked} files under src/ include nothing of program/ from below it")

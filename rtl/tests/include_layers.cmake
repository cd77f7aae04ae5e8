# The floors of the library, lowest first: a file of rtl/ includes files of
# its own floor and of the floors below it, never one above.
#
#   cmake -DRTL_DIR=<the rtl folder> -P include_layers.cmake
#
# Every file of rtl/ outside its tests must stand on a floor of the table
# below; a file on no floor fails the check, so that a new unit is given its
# place when it is added. Each entry is a file's path below rtl/ without its
# extension: the header and the source of a unit share it.
set(floors
  # The host layer, the short strings and the 64-bit product of two
  # significands: nothing of the library below them.
  "platform platform/host platform/posix platform/win32 shorttext significand_product"
  # The error state: locations, IoResult, RunError and the report.
  "rterror"
  # The simulated stack and its check; the integer division of a program.
  "stack division"
  # Text files.
  "textfile"
  # Integers in text, and the six-byte reals with their stored format.
  "numtext real6 real6_format"
  # Reals in text.
  "realtext"
  # The start of a run, which owns the standard files.
  "runtime"
  # The host that keeps its files in memory, for tests and tools.
  "memory/memory_host")

if(NOT RTL_DIR)
  message(FATAL_ERROR "include_layers: give -DRTL_DIR=<the rtl folder>")
endif()

set(floor 0)
foreach(entries IN LISTS floors)
  string(REPLACE " " ";" entries "${entries}")
  foreach(entry IN LISTS entries)
    set("floor_of_${entry}" ${floor})
  endforeach()
  math(EXPR floor "${floor} + 1")
endforeach()

# The floor of a file given by its path below rtl/; empty when it has none.
function(floor_of path result)
  string(REGEX REPLACE "\\.[^./]*$" "" unit "${path}")
  if(DEFINED "floor_of_${unit}")
    set(${result} "${floor_of_${unit}}" PARENT_SCOPE)
  else()
    set(${result} "" PARENT_SCOPE)
  endif()
endfunction()

file(GLOB_RECURSE files RELATIVE "${RTL_DIR}" "${RTL_DIR}/*.h" "${RTL_DIR}/*.cpp")
set(faults "")
foreach(file IN LISTS files)
  if(file MATCHES "^tests/")
    continue()
  endif()
  floor_of("${file}" own)
  if(own STREQUAL "")
    string(APPEND faults "\n  rtl/${file} stands on no floor of include_layers.cmake")
    continue()
  endif()
  get_filename_component(folder "${file}" DIRECTORY)
  file(STRINGS "${RTL_DIR}/${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" included "${line}")
    # "rtl/NAME.h" names a file below rtl/; any other quoted name lies
    # beside the including file.
    if(included MATCHES "^rtl/(.*)$")
      set(target "${CMAKE_MATCH_1}")
    elseif(folder STREQUAL "")
      set(target "${included}")
    else()
      set(target "${folder}/${included}")
    endif()
    if(NOT EXISTS "${RTL_DIR}/${target}")
      continue()  # not a file of the library
    endif()
    floor_of("${target}" other)
    if(other STREQUAL "")
      string(APPEND faults "\n  rtl/${file} includes rtl/${target}, which stands on no floor")
    elseif(other GREATER own)
      string(APPEND faults "\n  rtl/${file} (floor ${own}) includes rtl/${target} (floor ${other})")
    endif()
  endforeach()
endforeach()

if(NOT faults STREQUAL "")
  message(FATAL_ERROR "include_layers: an include goes upward:${faults}")
endif()
message(STATUS "include_layers: no file of rtl/ includes one of a higher floor")

# Checks the libraries the program links: each of LINKED must be linked, and none of LATE, which
# it opens only when first needed, after the first frame (so that start-up does not load it and
# the many it brings).
#   cmake -DREADELF=<readelf> -DPROGRAM=<program> -DLINKED=<name>,<name> -DLATE=<name>,<name>
#         -P start_libraries_check.cmake
cmake_minimum_required(VERSION 3.25)
string(REPLACE "," ";" linked "${LINKED}")
string(REPLACE "," ";" late "${LATE}")
execute_process(COMMAND ${READELF} -d -W ${PROGRAM} OUTPUT_VARIABLE table ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT table MATCHES "NEEDED")
  message(FATAL_ERROR "${READELF} could not read the dynamic section of ${PROGRAM}: ${errors}")
endif()
foreach(name IN LISTS linked)
  if(NOT table MATCHES "Shared library: \\[${name}[-.]")
    message(FATAL_ERROR "${PROGRAM} does not link ${name}, which it is to link")
  endif()
endforeach()
foreach(name IN LISTS late)
  if(table MATCHES "Shared library: \\[${name}[-.]")
    message(FATAL_ERROR "${PROGRAM} links ${name}, which it is to open only when first needed")
  endif()
endforeach()
message(STATUS "${PROGRAM} links ${LINKED} and none of ${LATE}")

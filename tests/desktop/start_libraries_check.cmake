# Fails when the program links a library that it opens only when first needed, after the first
# frame (so that start-up does not load it and the many it brings).
#   cmake -DREADELF=<readelf> -DPROGRAM=<program> -DLATE=<name>,<name> -P start_libraries_check.cmake
cmake_minimum_required(VERSION 3.25)
string(REPLACE "," ";" late "${LATE}")
execute_process(COMMAND ${READELF} -d -W ${PROGRAM} OUTPUT_VARIABLE table ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT table MATCHES "NEEDED")
  message(FATAL_ERROR "${READELF} could not read the dynamic section of ${PROGRAM}: ${errors}")
endif()
foreach(name IN LISTS late)
  if(table MATCHES "Shared library: \\[${name}")
    message(FATAL_ERROR "${PROGRAM} links ${name}, which it is to open only when first needed")
  endif()
endforeach()
message(STATUS "${PROGRAM} links none of ${LATE}")

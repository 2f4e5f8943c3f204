# Fails unless the library's dynamic symbol table defines exactly the given exports.
#   cmake -DREADELF=<readelf> -DLIBRARY=<lib.so> -DEXPORTS=<name>,<name> -P jni_exports_check.cmake
# An export is a symbol defined in the library (not UND) with global, weak or unique binding
# and default or protected visibility. Undefined references (the C and C++ runtimes, the
# sanitizer runtimes) and weak undefined ones are what the library uses, not what it offers.
cmake_minimum_required(VERSION 3.25)
string(REPLACE "," ";" expected "${EXPORTS}")

execute_process(COMMAND ${READELF} --dyn-syms -W ${LIBRARY}
  OUTPUT_VARIABLE table ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT table MATCHES "Symbol table '\\.dynsym'")
  message(FATAL_ERROR "${READELF} could not read the dynamic symbols of ${LIBRARY}: ${errors}")
endif()

string(REPLACE ";" "\\;" table "${table}")
string(REPLACE "\n" ";" lines "${table}")
set(exported "")
foreach(line IN LISTS lines)
  #   Num:    Value          Size Type    Bind   Vis      Ndx Name
  #     8: 0000000000001139    11 FUNC    GLOBAL DEFAULT   12 JNI_OnLoad
  # The visibility may carry a target flag in brackets ([VARIANT_PCS] on aarch64).
  if(NOT line MATCHES "^ *[0-9]+:")
    continue()
  endif()
  if(NOT line MATCHES "^ *[0-9]+: +[0-9a-f]+ +(0x)?[0-9a-f]+ +[A-Z_0-9]+ +([A-Z_]+) +([A-Z]+)( +\\[[^]]*\\])* +([A-Z]+|[0-9]+) +([^ @]*)")
    message(FATAL_ERROR "${LIBRARY}: cannot read this entry of the dynamic symbol table:\n${line}")
  endif()
  set(bind "${CMAKE_MATCH_2}")
  set(visibility "${CMAKE_MATCH_3}")
  set(section "${CMAKE_MATCH_5}")
  set(name "${CMAKE_MATCH_6}")
  if(section STREQUAL "UND" OR bind STREQUAL "LOCAL" OR visibility MATCHES "^(HIDDEN|INTERNAL)$")
    continue()
  endif()
  list(APPEND exported "${name}")
endforeach()

set(unexpected ${exported})
list(REMOVE_ITEM unexpected ${expected})
set(missing ${expected})
list(REMOVE_ITEM missing ${exported})
if(unexpected OR missing)
  list(LENGTH unexpected count)
  set(shown ${unexpected})
  if(count GREATER 40)
    list(SUBLIST unexpected 0 40 shown)
    list(APPEND shown "...")
  endif()
  list(JOIN shown "\n  " unexpectedText)
  list(JOIN missing ", " missingText)
  message(FATAL_ERROR "${LIBRARY}:\nmissing exports: ${missingText}\n"
    "${count} unexpected exports:\n  ${unexpectedText}")
endif()
list(JOIN exported ", " exportedText)
message(STATUS "exports: ${exportedText}")

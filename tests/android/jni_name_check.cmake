# Checks corvalen_jni_short_name against the names javac itself writes into JNI headers.
#   cmake -DJAVAC=<javac> -DWORK=<scratch dir> -DNAMES=<android/jni_name.cmake> -P jni_name_check.cmake
cmake_minimum_required(VERSION 3.25)
include(${NAMES})

# Class paths the setting might hold: plain, with underscores, with '$', without a package.
set(cases
  "org/corvalen/game/AppActivity"
  "org/corvalen/my_game/App_Activity"
  "com/example2/Game$Host"
  "TopActivity")

file(REMOVE_RECURSE ${WORK})
set(sources "")
set(index 0)
foreach(path IN LISTS cases)
  if(path MATCHES "^(.*)/([^/]+)$")
    string(REPLACE "/" "." package "${CMAKE_MATCH_1}")
    set(name "${CMAKE_MATCH_2}")
    set(header "package ${package};\n")
  else()
    set(name "${path}")
    set(header "")
  endif()
  set(file "${WORK}/src/${index}/${name}.java")
  file(WRITE "${file}" "${header}public class ${name} { static native void AfterWatchAdsReward2(); }\n")
  list(APPEND sources "${file}")
  math(EXPR index "${index} + 1")
endforeach()

execute_process(COMMAND ${JAVAC} -h ${WORK}/headers -d ${WORK}/classes ${sources}
  RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "javac failed: ${err}")
endif()

file(GLOB headers ${WORK}/headers/*.h)
set(written "")
foreach(h IN LISTS headers)
  file(STRINGS ${h} lines REGEX "JNICALL Java_")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE ".*JNICALL (Java_[A-Za-z0-9_]+).*" "\\1" symbol "${line}")
    list(APPEND written "${symbol}")
  endforeach()
endforeach()

set(failures "")
foreach(path IN LISTS cases)
  corvalen_jni_short_name(ours "${path}" AfterWatchAdsReward2)
  if(NOT ours IN_LIST written)
    string(APPEND failures "\n  ${path}: we export ${ours}, javac expects one of: ${written}")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "JNI names disagree with javac:${failures}")
endif()
message(STATUS "JNI names agree with javac: ${written}")

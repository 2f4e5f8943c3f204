# Runs one scenario script headless and compares its trace with the expected trace beside it.
# A first line "# args: ..." in the script gives extra program options (e.g. --seed 3 --level 1).
file(STRINGS "${SCRIPT}" first LIMIT_COUNT 1)
set(extra "")
if(first MATCHES "^# args: (.*)$")
  separate_arguments(extra UNIX_COMMAND "${CMAKE_MATCH_1}")
endif()
# EMULATOR (a cross build's, for example "qemu-aarch64 -L /usr/aarch64-linux-gnu") runs the program.
separate_arguments(emulator UNIX_COMMAND "${EMULATOR}")
get_filename_component(name "${SCRIPT}" NAME_WE)
set(store "${WORK}/${name}.store.json")
file(REMOVE "${store}" "${store}.bak")
execute_process(
  COMMAND ${emulator} "${PROGRAM}" --headless --trace --store "${store}" ${extra} --script "${SCRIPT}"
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
file(WRITE "${WORK}/${name}.trace" "${out}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${name}: exit ${rc}\n${err}")
endif()
string(REGEX REPLACE "\\.script$" ".expected" expected_file "${SCRIPT}")
file(READ "${expected_file}" expected)
if(NOT out STREQUAL expected)
  execute_process(COMMAND diff -u "${expected_file}" "${WORK}/${name}.trace" OUTPUT_VARIABLE d)
  message(FATAL_ERROR "${name}: the trace differs from ${expected_file}\n${d}")
endif()

# 64-bit ARM (the CPU of arm64-v8a phones) with Debian's g++-aarch64-linux-gnu.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CORVALEN_TRIPLET aarch64-linux-gnu)
set(CORVALEN_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)

# 32-bit ARM hard-float (the CPU of armeabi-v7a phones: ARMv7-A, VFPv3-D16, Thumb-2, Debian's
# armhf defaults) with Debian's g++-arm-linux-gnueabihf.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CORVALEN_TRIPLET arm-linux-gnueabihf)
set(CORVALEN_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)

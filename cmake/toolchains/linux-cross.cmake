# Shared by the Linux cross toolchain files: Debian's cross compiler for CORVALEN_TRIPLET, the C
# library that comes with it under /usr/<triplet>, and qemu user-mode emulation (no binfmt
# registration needed) to run the build's programs and tests.
#   CORVALEN_TARGET_PREFIX  optional folder of libraries built for the target (GoogleTest) and
#                           of header-only packages (nlohmann-json); scripts/cross-test.sh fills it.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${CORVALEN_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${CORVALEN_TRIPLET}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${CORVALEN_TRIPLET})
if(CORVALEN_TARGET_PREFIX)
  list(APPEND CMAKE_FIND_ROOT_PATH ${CORVALEN_TARGET_PREFIX})
endif()
# Programs (javac, pkg-config) are the host's; libraries, headers and packages only the target's.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config must not offer the host's packages (SDL2) to the target.
set(ENV{PKG_CONFIG_LIBDIR} /usr/${CORVALEN_TRIPLET}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

set(CMAKE_CROSSCOMPILING_EMULATOR ${CORVALEN_QEMU} -L /usr/${CORVALEN_TRIPLET})

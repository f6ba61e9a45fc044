# Cross build for AArch64 Linux with Debian's cross compiler and the arm64
# libraries of a multiarch install (scripts/install-deps-aarch64). Programs
# built here run under qemu-user: ctest and test discovery go through the
# emulator named below.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(triple aarch64-linux-gnu)

set(CMAKE_C_COMPILER ${triple}-gcc)
set(CMAKE_CXX_COMPILER ${triple}-g++)

# Libraries and headers come from the arm64 multiarch folders and the cross
# C library; programs (pkg-config, the emulator) from the build machine.
set(CMAKE_LIBRARY_ARCHITECTURE ${triple})
set(CMAKE_FIND_ROOT_PATH /usr/${triple} /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${triple}/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# The programs run on the arm64 multiarch runtime (libc6:arm64,
# libstdc++6:arm64), which is where the libraries above are. Not with
# `-L /usr/aarch64-linux-gnu` (the cross C library): under qemu 7.2 with that
# prefix a forked child spins forever.
find_program(TORVELIN_QEMU_AARCH64 qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${TORVELIN_QEMU_AARCH64})

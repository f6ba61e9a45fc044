# Cross build for 64-bit Windows with Debian's MinGW-w64 (the POSIX threads
# variant, which std::thread and std::mutex need), linked statically so the
# programs run without DLLs, and run under Wine when tests run.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_triple}-windres)

# The MinGW system root, and where scripts/install-deps-windows puts the
# libraries it builds (libpng, giflib, GoogleTest, the header-only ones).
if(DEFINED ENV{TORVELIN_MINGW_PREFIX})
  set(TORVELIN_MINGW_PREFIX $ENV{TORVELIN_MINGW_PREFIX})
else()
  set(TORVELIN_MINGW_PREFIX /opt/torvelin-mingw64)
endif()
set(CMAKE_FIND_ROOT_PATH /usr/${mingw_triple} ${TORVELIN_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(ZLIB_USE_STATIC_LIBS ON)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# Test programs (and gtest_discover_tests) run under 64-bit Wine; Debian
# keeps wine64 out of PATH unless the wine package is installed.
find_program(TORVELIN_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(TORVELIN_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TORVELIN_WINE64})
endif()

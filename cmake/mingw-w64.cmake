# Cross-building the Windows program with MinGW-w64 (the posix threads flavour,
# Debian's g++-mingw-w64-x86-64-posix):
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
# Everything is linked statically, so each .exe runs on its own, with no DLLs
# beside it. Built programs run here under Wine (wine64), which CMake uses as the
# emulator for the tests.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(SKEDWIZ_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${SKEDWIZ_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SKEDWIZ_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${SKEDWIZ_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${SKEDWIZ_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# Debian installs the 64-bit loader outside PATH.
find_program(SKEDWIZ_WINE NAMES wine64 wine PATHS /usr/lib/wine)
find_program(SKEDWIZ_WINESERVER NAMES wineserver64 wineserver PATHS /usr/lib/wine)

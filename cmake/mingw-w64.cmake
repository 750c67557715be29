# Cross-compiles for 64-bit Windows with MinGW-w64 (Debian's
# g++-mingw-w64-x86-64-posix). Executables are linked statically, so
# halvane.exe needs only the system's own DLLs. Test executables run under
# Wine through scripts/wine-run.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(HALVANE_MINGW x86_64-w64-mingw32)
find_program(CMAKE_CXX_COMPILER NAMES ${HALVANE_MINGW}-g++-posix ${HALVANE_MINGW}-g++ REQUIRED)
find_program(CMAKE_C_COMPILER NAMES ${HALVANE_MINGW}-gcc-posix ${HALVANE_MINGW}-gcc REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${HALVANE_MINGW}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${HALVANE_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# libgcc, libstdc++ and winpthread go into the executable instead of DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run)

# Cross build for 64-bit Windows with Debian's mingw-w64 toolchain (the POSIX
# threads variant, whose C++ runtime has std::thread and friends). The
# executables are linked statically and need no DLL beside them. Tests are
# run under Wine, whose drive Z: is the build machine's root directory.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VELQUIST_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VELQUIST_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VELQUIST_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${VELQUIST_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${VELQUIST_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# No libgcc, libstdc++ or winpthread DLL beside the executables.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Programs built for Windows run here under Wine (64-bit).
find_program(VELQUIST_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(VELQUIST_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VELQUIST_WINE})
endif()

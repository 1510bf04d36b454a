# Cross-builds for 64-bit Windows with Debian's MinGW-w64 compilers, the posix-threads variant
# (std::thread and std::mutex need it; the win32 variant has neither).
#
#   cmake -S . -B build/windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DDRUVEL_WINDOWS_DEPS=<prefix printed by tools/windows-deps.sh>
#
# DRUVEL_WINDOWS_DEPS is the folder the Windows builds of SDL2, SDL2_mixer, libogg, libvorbis,
# libpng, libjpeg, zlib, googletest and nlohmann-json were installed into (static libraries,
# their pkg-config files and CMake packages). tools/build-windows.sh passes it; the dependency
# build itself uses this file too, with its own staging folder.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(DRUVEL_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${DRUVEL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${DRUVEL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${DRUVEL_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${DRUVEL_MINGW_TRIPLE}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${DRUVEL_MINGW_TRIPLE}-gcc-ranlib-posix CACHE FILEPATH "")

# try_compile projects read this file again; they get the prefix only when it is named here.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES DRUVEL_WINDOWS_DEPS)
if(NOT DRUVEL_WINDOWS_DEPS AND DEFINED ENV{DRUVEL_WINDOWS_DEPS})
  set(DRUVEL_WINDOWS_DEPS $ENV{DRUVEL_WINDOWS_DEPS})
endif()

# Headers, libraries and packages come from the MinGW-w64 runtime and the dependency prefix only,
# never from the build machine's /usr; programs (pkg-config, the host's tools) from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${DRUVEL_MINGW_TRIPLE} ${DRUVEL_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads the prefix's .pc files alone, and with --static: every library there is a
# static archive, so a program needs the libraries each one uses in turn (SDL2's Windows system
# libraries, vorbisfile's libogg).
if(DRUVEL_WINDOWS_DEPS)
  set(ENV{PKG_CONFIG_LIBDIR} ${DRUVEL_WINDOWS_DEPS}/lib/pkgconfig)
  set(ENV{PKG_CONFIG_PATH} "")
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()
set(PKG_CONFIG_ARGN --static)

# A player's download is one folder of programs and data: the C++ runtime, libgcc and
# winpthread are linked into each program instead of standing beside it as DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

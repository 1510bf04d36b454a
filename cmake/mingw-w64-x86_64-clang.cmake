# Cross-builds the game for 64-bit Windows with Debian's Clang, against the same MinGW-w64
# runtime, GCC's posix-threads libstdc++ and libgcc, and the same dependency prefix as
# cmake/mingw-w64-x86_64.cmake (whose settings this file takes, the compilers aside), linking
# with lld. The whole cross-build takes under a third of the CPU time it takes with MinGW's GCC
# and GNU ld (the game's precompiled header works here), and Clang's code runs faster under Wine.
#
#   cmake -S . -B build/windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64-clang.cmake \
#         -DDRUVEL_WINDOWS_DEPS=<prefix printed by tools/windows-deps.sh>
#
# The libraries of the prefix are GCC's builds (tools/windows-deps.sh uses the GCC file): C
# libraries and googletest, whose C++ is libstdc++'s, as the game's is here.

include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-x86_64.cmake)

set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET ${DRUVEL_MINGW_TRIPLE})
set(CMAKE_CXX_COMPILER_TARGET ${DRUVEL_MINGW_TRIPLE})

# Clang finds the MinGW-w64 runtime's headers and libraries under the sysroot, but not GCC's own
# folder: it reads no version from a name such as "12-posix". libstdc++'s headers, and GCC's
# start files and runtime libraries, are named from there; --sysroot keeps the build machine's
# /usr/include out of the search.
set(DRUVEL_MINGW_SYSROOT /usr/${DRUVEL_MINGW_TRIPLE})
file(GLOB DRUVEL_MINGW_GCC_DIRS LIST_DIRECTORIES true /usr/lib/gcc/${DRUVEL_MINGW_TRIPLE}/*-posix)
list(SORT DRUVEL_MINGW_GCC_DIRS COMPARE NATURAL ORDER DESCENDING)
list(GET DRUVEL_MINGW_GCC_DIRS 0 DRUVEL_MINGW_GCC_DIR)
set(DRUVEL_MINGW_CXX_HEADERS ${DRUVEL_MINGW_GCC_DIR}/include/c++)
set(CMAKE_C_FLAGS_INIT "--sysroot=${DRUVEL_MINGW_SYSROOT}")
# MinGW's GCC says of itself that std::type_info's == is not inline, and libstdc++ was built so,
# with the one definition in the library; Clang, told the same, emits no second one.
set(CMAKE_CXX_FLAGS_INIT "--sysroot=${DRUVEL_MINGW_SYSROOT} -isystem ${DRUVEL_MINGW_CXX_HEADERS} \
-isystem ${DRUVEL_MINGW_CXX_HEADERS}/${DRUVEL_MINGW_TRIPLE} -isystem ${DRUVEL_MINGW_CXX_HEADERS}/backward \
-D__GXX_TYPEINFO_EQUALITY_INLINE=0")
# lld links far faster than MinGW's GNU ld; -pthread names winpthreads, which the posix-threads
# libstdc++ is built over. Static as with GCC: the download carries no runtime DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT
  "-static -fuse-ld=lld -pthread -B${DRUVEL_MINGW_GCC_DIR} -L${DRUVEL_MINGW_GCC_DIR}")

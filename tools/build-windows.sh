#!/usr/bin/env bash
# Cross-builds Druvel 2 for 64-bit Windows on Debian: both editions (druvel2.exe, druvel2_dx.exe),
# the data tools and the test programs, in build/windows, with Debian's Clang and lld over the
# MinGW-w64 runtime and GCC's libstdc++ (cmake/mingw-w64-x86_64-clang.cmake), against the
# libraries tools/windows-deps.sh builds once from Debian's source packages into the dependency
# cache outside the clone.
#
# The demo data folder is the one the Linux build assembles (the same bytes), and the programs'
# icon the one it draws: build/release is configured when missing and its demo_data and
# program_icon built; the Windows build links to its folder and compiles its icon into the
# programs. The Windows data tools are built and tested, but not run to make either. The Linux
# build also makes the desktop test programs (tests/desktop/), which the Windows build's CTest
# runs: they start its programs under Wine and the player's downloads on a private X server.
#
# Usage: bash tools/build-windows.sh [TARGET...]   (every target, and the desktop tests, when
#                                                   none is named)
# DRUVEL_JOBS sets the build's parallelism (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh
jobs=${DRUVEL_JOBS:-$(nproc)}
. tools/compiler-cache.sh

deps=$(DRUVEL_JOBS=$jobs bash tools/windows-deps.sh | tail -1)

host=build/release
if [ ! -f "$host/CMakeCache.txt" ]; then
  # Configured as the test command configures it, so either reuses what the other built.
  cmake -S . -B "$host" -G Ninja -DDRUVEL_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" >/dev/null
fi
host_targets=(demo_data program_icon)
[ $# -gt 0 ] || host_targets+=(desktop_wine_programs_test desktop_downloads_test)
cmake --build "$host" -j "$jobs" --target "${host_targets[@]}"

# Where tools/package.sh puts the downloads, which the desktop tests unpack.
packages=${DRUVEL_PACKAGES_DIR:-build/packages}
[ "${packages#/}" != "$packages" ] || packages=$PWD/$packages

# Optimised, without debug information: the Windows build is for the Wine tests and the
# player's download, never for a debugger. The toolchain file names the linker (lld), so the
# build asks for none of its own.
# The libraries' folders are found once and kept in the build's cache: when the dependency cache
# names another folder (a new recipe or package version), the build is configured afresh, or it
# would go on linking the old folder's libraries.
fresh=()
if [ -f build/windows/CMakeCache.txt ] &&
  grep -F "$(dirname "$deps")/" build/windows/CMakeCache.txt | grep -qvF "$deps"; then
  fresh=(--fresh)
fi
cmake "${fresh[@]}" -S . -B build/windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64-clang.cmake \
  -DDRUVEL_WINDOWS_DEPS="$deps" -DDRUVEL_DEMO_DATA_FROM="$PWD/$host/demo/Druvel 2 Files" \
  -DDRUVEL_ICON_FROM="$PWD/$host/druvel2.ico" \
  -DDRUVEL_HOST_BUILD="$PWD/$host" -DDRUVEL_PACKAGES_DIR="$packages" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DDRUVEL_WERROR=ON -DDRUVEL_BENCH=OFF -DDRUVEL_LINKER=default >/dev/null
targets=()
[ $# -eq 0 ] || targets=(--target "$@")
cmake --build build/windows -j "$jobs" "${targets[@]}"

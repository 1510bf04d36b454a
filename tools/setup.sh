#!/usr/bin/env bash
# Installs every package the build, the tests and the game need, from Debian's archive.
# Safe to run again: packages already present are skipped, and apt is only asked when
# something is missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang ccache pkg-config git
  clang-format clang-tidy  # tools/style.sh: the layout of the code and the bug-finding checks
  mold  # links the hundred-odd test programs several times faster than the default linker
  libsdl2-dev libsdl2-mixer-dev
  libgl-dev libgl1-mesa-dri libegl-mesa0 mesa-common-dev libglu1-mesa-dev
  libpng-dev zlib1g-dev libjpeg-dev
  libogg-dev libvorbis-dev
  nlohmann-json3-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  liblua5.4-dev  # benchmarks only: the script interpreter is measured against Lua
  xvfb xauth libx11-dev  # a real X window for the tests that photograph the programs
  xfonts-base  # the X server's fixed fonts, which the system message box draws its words in
  # The Windows build (tools/build-windows.sh): the MinGW-w64 cross compilers, dpkg-source to
  # unpack Debian's source packages of the libraries, Wine to run the Windows tests, the X test
  # extension's library through which the desktop tests press keys and click (tests/desktop/),
  # zip and unzip for the player's download (tools/package.sh); xdotool and ImageMagick to drive
  # and photograph a program under Wine by hand, as the tests do themselves
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix dpkg-dev
  lld  # the Windows build compiles with Clang over MinGW-w64's runtime and links with lld
  wine wine64 libxtst-dev zip unzip xdotool imagemagick
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=""
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo_cmd apt-get update -qq
  $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

#!/usr/bin/env bash
# Builds the libraries the Windows programs link, once, for x86_64-w64-mingw32: SDL2, SDL2_mixer,
# libogg, libvorbis, libpng, libjpeg, zlib and googletest, each from Debian's own source package
# of the version the Linux build uses (apt-get source), plus nlohmann-json's headers, which the
# Linux build's package holds as they are. Everything is installed as static libraries into one
# prefix inside the dependency cache, outside the clone:
#
#   ${DRUVEL_WINDOWS_CACHE:-${XDG_CACHE_HOME:-~/.cache}/druvel2-windows}/<key>
#
# where the key names the Debian versions of the packages and of the MinGW-w64 compiler and
# runtime. A later run with the same versions finds the prefix complete and builds nothing; a
# new version of any of them gets a prefix of its own. The prefix is printed on the last line.
#
# Beside the libraries the prefix keeps their notices, which a download that carries a library
# must carry too (tools/package.sh): licenses/<source package>.copyright, the debian/copyright of
# the very source package built (the Debian maintainers' record of every licence in it, each
# with its notice), and licenses/archives.txt, each static library of lib/ with the source
# package it was built from. A prefix built before the notices were kept gets them from the same
# versions of the sources, fetched again, without a rebuild.
#
# apt reads only tools/windows/debian-sources.sources (the machine's archive and suites, as
# deb-src) through its own options, with its lists in the cache; /etc/apt is never changed.
# Nothing is downloaded from anywhere but Debian's archive, and apt checks each file against
# the archive's signed index before it is unpacked.
#
# Usage: bash tools/windows-deps.sh [--print-prefix]
#   --print-prefix  prints where the prefix is (or would be) and builds nothing
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
toolchain=$root/cmake/mingw-w64-x86_64.cmake
cache=${DRUVEL_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/druvel2-windows}
jobs=${DRUVEL_JOBS:-$(nproc)}
# The build steps below: a change to what they install takes a new number, and so a new prefix.
recipe=2

say() { echo "windows-deps: $*" >&2; }

# The Linux build's development packages, each with the short name the key gives it.
packages=(sdl2:libsdl2-dev mixer:libsdl2-mixer-dev ogg:libogg-dev vorbis:libvorbis-dev
  png:libpng-dev jpeg:libjpeg62-turbo-dev zlib:zlib1g-dev gtest:googletest json:nlohmann-json3-dev
  gcc:g++-mingw-w64-x86-64-posix crt:mingw-w64-x86-64-dev)

declare -A source_name source_version
key="r$recipe"
for entry in "${packages[@]}"; do
  short=${entry%%:*} binary=${entry#*:}
  if ! line=$(dpkg-query -W -f='${db:Status-Status} ${source:Package} ${source:Version}' "$binary" 2>/dev/null) ||
    [ "${line%% *}" != installed ]; then
    say "$binary is not installed: run tools/setup.sh first"
    exit 1
  fi
  read -r _ name version <<<"$line"
  source_name[$short]=$name
  source_version[$short]=$version
  # The compiler's source version is its packaging's alone; its own version is the binary's.
  case $short in gcc | crt) version=$(dpkg-query -W -f='${Version}' "$binary") ;; esac
  # Epochs ("1:") are left out of the folder's name: they never change alone.
  key+="_$short-${version#*:}"
done
prefix=$cache/$key

if [ "${1:-}" = --print-prefix ]; then
  echo "$prefix"
  exit 0
fi
notices=$prefix/licenses
if [ -f "$prefix/complete" ] && [ -f "$notices/archives.txt" ]; then
  echo "$prefix"
  exit 0
fi

mkdir -p "$cache"
# One build at a time: a second run waits here and then finds the prefix complete.
exec 9>"$cache/lock"
flock 9
if [ -f "$prefix/complete" ] && [ -f "$notices/archives.txt" ]; then
  echo "$prefix"
  exit 0
fi

started=$SECONDS
work=$(mktemp -d "$cache/work.XXXXXX")
trap 'rm -rf "$work"' EXIT

apt_dir=$cache/apt
mkdir -p "$apt_dir/parts" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
cp "$root/tools/windows/debian-sources.sources" "$apt_dir/parts/druvel2.sources"
apt_options=(-o Dir::Etc::SourceList=/dev/null/none -o "Dir::Etc::SourceParts=$apt_dir/parts"
  -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
  -o APT::Sandbox::User="$(id -un)")
say "reading Debian's source index"
apt-get "${apt_options[@]}" -qq update

# fetch SHORT [VERSION]: unpacks the Debian source (its patches applied) of the Linux build's
# version into $work/src-SHORT, and keeps its debian/copyright as $work/copyright-SHORT. When the
# archive has moved on to a later Debian revision of the same upstream release (a security fix),
# that revision is taken, the newest the archive can serve, and said; another upstream release
# never is. With a VERSION, that version alone. Fails, with the reason said, when the archive
# serves none.
fetch() {
  local short=$1 name=${source_name[$1]} want=${2:-${source_version[$1]}}
  local upstream=${want#*:}
  upstream=${upstream%-*}
  local available candidates=()
  available=$(apt-cache "${apt_options[@]}" showsrc "$name" | sed -n 's/^Version: //p' | sort -u)
  if grep -qxF "$want" <<<"$available" || [ $# -gt 1 ]; then
    candidates=("$want")
  else
    local candidate other
    while read -r candidate; do
      other=${candidate#*:}
      [ -n "$candidate" ] && [ "${other%-*}" = "$upstream" ] && candidates+=("$candidate")
    done < <(printf '%s\n' $available | sort -rV)
  fi
  local chosen=""
  for candidate in "${candidates[@]}"; do
    rm -rf "$work/fetch/$short"
    mkdir -p "$work/fetch/$short"
    # The index sometimes names a revision whose files the archive does not serve yet.
    if (cd "$work/fetch/$short" && apt-get "${apt_options[@]}" -qq source --only-source "$name=$candidate") \
      >"$work/fetch/$short.log" 2>&1; then
      chosen=$candidate
      break
    fi
  done
  if [ -z "$chosen" ]; then
    [ -s "$work/fetch/$short.log" ] && tail -5 "$work/fetch/$short.log" >&2
    say "Debian's archive serves no source of $name $upstream (wanted: $want; the index lists: $(echo $available))"
    return 1
  fi
  [ "$chosen" != "$want" ] && say "$name $want is no longer in the archive; built $chosen, the same upstream release"
  echo "$short $name $chosen" >>"$work/manifest"
  local dir
  dir=$(find "$work/fetch/$short" -mindepth 1 -maxdepth 1 -type d | head -1)
  rm -rf "$work/src-$short"
  mv "$dir" "$work/src-$short"
  if [ ! -s "$work/src-$short/debian/copyright" ]; then
    say "the source of $name $chosen holds no debian/copyright"
    return 1
  fi
  cp "$work/src-$short/debian/copyright" "$work/copyright-$short"
}

# The short name of the package a static library of the prefix was built from, by its name.
archive_owner() {
  case $1 in
    libz.a) echo zlib ;;
    libpng*.a) echo png ;;
    libjpeg*.a | libturbojpeg*.a) echo jpeg ;;
    libogg*.a) echo ogg ;;
    libvorbis*.a) echo vorbis ;;
    libSDL2_mixer*.a) echo mixer ;;
    libSDL2*.a) echo sdl2 ;;
    libgtest*.a | libgmock*.a) echo gtest ;;
    *) return 1 ;;
  esac
}

# keep_notices SHORT...: puts the copyright files fetched for the packages into the prefix's
# licenses/, and archives.txt last, which marks the notices complete. A library of lib/ that no
# package built is an error: its notice would be missing from every download.
keep_notices() {
  local short archive owner
  rm -rf "$notices"
  mkdir -p "$notices"
  for short in "$@"; do
    cp "$work/copyright-$short" "$notices/${source_name[$short]}.copyright"
  done
  for archive in "$prefix"/lib/*.a; do
    if ! owner=$(archive_owner "${archive##*/}"); then
      say "no package is known to have built ${archive#$prefix/}: its notice cannot be kept"
      exit 1
    fi
    echo "lib/${archive##*/} ${source_name[$owner]}"
  done >"$work/archives.txt"
  mv "$work/archives.txt" "$notices/archives.txt"
}

built=(zlib ogg vorbis png jpeg sdl2 mixer gtest)

# A complete prefix without its notices: they come from the versions its manifest names, when the
# archive still serves them all. Otherwise the prefix is built again from what it serves.
if [ -f "$prefix/complete" ]; then
  say "keeping the notices of the libraries built"
  fetched=()
  while read -r short name version <&3; do
    source_name[$short]=$name
    fetch "$short" "$version" && fetched+=("$short")
  done 3< <(awk 'NF == 3 && $2 !~ /[^a-z0-9.+-]/' "$prefix/manifest.txt")
  if [ ${#fetched[@]} = ${#built[@]} ]; then
    keep_notices "${built[@]}"
    echo "$prefix"
    exit 0
  fi
  say "the sources the prefix was built from are not all in the archive: building it again"
fi

# A prefix without its mark is what an interrupted build left.
rm -rf "$prefix"
mkdir -p "$prefix"

# build SHORT [--target T] CMAKE-OPTIONS...: configures and builds one package, and installs it
# into the prefix unless a target is named (the caller then installs what it built).
build() {
  local short=$1 target=""
  shift
  if [ "${1:-}" = --target ]; then
    target=$2
    shift 2
  fi
  local log=$work/build-$short.log began=$SECONDS
  say "building $short"
  if ! {
    cmake -S "$work/src-$short" -B "$work/build-$short" -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DDRUVEL_WINDOWS_DEPS="$prefix" \
      -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF \
      -DCMAKE_POLICY_DEFAULT_CMP0074=NEW "$@" &&
      cmake --build "$work/build-$short" -j "$jobs" ${target:+--target "$target"} &&
      if [ -z "$target" ]; then cmake --install "$work/build-$short"; fi
  } >"$log" 2>&1; then
    tail -30 "$log" >&2
    say "building $short failed (the whole log was $log)"
    exit 1
  fi
  say "built $short in $((SECONDS - began)) s"
}

for short in "${built[@]}"; do
  fetch "$short" || exit 1
done

# zlib's whole CMake build makes a DLL from a resource file Debian's source leaves out: only the
# static library is built, installed under the name libz.a that every other system gives it.
build_zlib() {
  build zlib --target zlibstatic
  mkdir -p "$prefix/lib/pkgconfig" "$prefix/include"
  cp "$work/build-zlib/libzlibstatic.a" "$prefix/lib/libz.a"
  cp "$work/src-zlib/zlib.h" "$work/build-zlib/zconf.h" "$prefix/include/"
  cp "$work/build-zlib/zlib.pc" "$prefix/lib/pkgconfig/"
}
# libpng includes windows.h in every file and calls nothing of it: its lean form compiles in
# half the time, to the same code. (CFLAGS adds to the toolchain's own flags.)
build_png() {
  CFLAGS=-DWIN32_LEAN_AND_MEAN build png -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DSKIP_INSTALL_PROGRAMS=ON
}
# Without nasm the SIMD paths are left out; the C paths decode the same pixels. Only the library
# is built, with its headers and pkg-config file beside it: libjpeg-turbo's whole build adds its
# command-line programs, which nothing runs, and its install needs them.
build_jpeg() {
  build jpeg --target jpeg-static -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF \
    -DWITH_JAVA=OFF
  mkdir -p "$prefix/lib/pkgconfig" "$prefix/include"
  cp "$work/build-jpeg/libjpeg.a" "$prefix/lib/"
  cp "$work/src-jpeg/jpeglib.h" "$work/src-jpeg/jmorecfg.h" "$work/src-jpeg/jerror.h" "$work/build-jpeg/jconfig.h" \
    "$prefix/include/"
  cp "$work/build-jpeg/pkgscripts/libjpeg.pc" "$prefix/lib/pkgconfig/"
}
# SDL2 as the programs use it: video through the Windows driver (OpenGL through WGL, the window's
# own framebuffer for the software renderer, message boxes) and the offscreen and dummy drivers,
# audio through WASAPI or winmm and the dummy driver, events, timers and threads. Nothing asks
# for a joystick, game controller, haptic device, sensor, the battery, the locale, a URL or the
# folders SDL names, and no SDL renderer but the software one is made: those subsystems are
# built as SDL's own stand-ins, and the Direct3D, OpenGL ES and Vulkan paths and DirectX's
# headers are left out. SDL2main is not built: the programs have their own main().
build_sdl2() {
  build sdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON -DSDL2_DISABLE_UNINSTALL=ON \
    -DSDL_CCACHE=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF \
    -DSDL_LOCALE=OFF -DSDL_MISC=OFF -DSDL_FILESYSTEM=OFF -DSDL_DIRECTX=OFF -DSDL_XINPUT=OFF -DSDL_RENDER_D3D=OFF \
    -DSDL_OPENGLES=OFF -DSDL_VULKAN=OFF -DSDL_DISKAUDIO=OFF
}
build_ogg() { build ogg -DINSTALL_DOCS=OFF -DBUILD_TESTING=OFF; }
build_vorbis() { build vorbis -DBUILD_TESTING=OFF; }
build_gtest() { build gtest -DINSTALL_GTEST=ON -DBUILD_GMOCK=ON; }
# The mixer plays what the kit decodes (16-bit PCM from vorbisfile) and WAV: no other codec, no
# library loaded at run time.
build_mixer() {
  build mixer -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF \
    -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF \
    -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=VORBISFILE -DSDL2MIXER_VORBIS_VORBISFILE_SHARED=OFF \
    -DSDL2MIXER_WAVE=ON
}

# Most of a package's time is its configuration, one check after another: the packages that need
# nothing of each other are built side by side, each chain in the order its packages need.
# run_chains "STEP STEP..." ...: each argument a chain of the functions above, run in order.
run_chains() {
  local pids=() pid chain step failed=0
  for chain in "$@"; do
    (for step in $chain; do "$step"; done) &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
  [ $failed = 0 ] || exit 1
}
run_chains "build_zlib build_png" "build_ogg build_vorbis" build_jpeg build_sdl2 build_gtest
run_chains build_mixer

# nlohmann-json is headers and a CMake package only: the Linux build's own copy serves.
cp -r /usr/include/nlohmann "$prefix/include/"
mkdir -p "$prefix/share/cmake"
cp -r /usr/share/cmake/nlohmann_json "$prefix/share/cmake/"

# SDL2's pkg-config file renames every main() to SDL_main and links SDL2main, libmingw32 and
# -mwindows into every program: the game's programs and tests have their own main(), which SDL
# does not need on Windows, and each program chooses its subsystem itself (the tests are console
# programs whose output the test runner reads).
sed -i -E -e '/^Libs:/ s/ *(-lmingw32|-lSDL2main|-mwindows)//g' -e '/^Cflags:/ s/ *-Dmain=SDL_main//' \
  "$prefix/lib/pkgconfig/sdl2.pc"
# The mixer's CMake build writes a pkg-config file for its DLL only.
cat >"$prefix/lib/pkgconfig/SDL2_mixer.pc" <<EOF
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: SDL2_mixer
Description: mixer library for Simple DirectMedia Layer
Version: ${source_version[mixer]%%+*}
Requires: sdl2
Requires.private: vorbisfile
Libs: -L\${libdir} -lSDL2_mixer
Cflags: -I\${includedir}/SDL2
EOF

{
  echo "Built $(date -u +%Y-%m-%dT%H:%M:%SZ) by tools/windows-deps.sh recipe $recipe for x86_64-w64-mingw32."
  echo "Short name, Debian source package and the version built:"
  cat "$work/manifest"
} >"$prefix/manifest.txt"
keep_notices "${built[@]}"
touch "$prefix/complete"
say "done in $((SECONDS - started)) s"
echo "$prefix"

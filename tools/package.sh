#!/usr/bin/env bash
# Makes the player's downloads, in build/packages:
#
#   Druvel2-<version>-windows-x64.zip   druvel2.exe and druvel2_dx.exe (linked static: no DLLs
#                                       beside them), the demo's "Druvel 2 Files", README.txt
#                                       and licenses/ (below)
#   Druvel2-<version>-linux-x64.tar.gz  druvel2 and druvel2_dx, the same data folder, play.sh
#                                       (the start script), README.txt, debian-packages.txt
#                                       (the Debian packages of the libraries the programs use)
#                                       and licenses/
#
# licenses/ holds the notice of every library of others that a program links, which their
# licences ask to go with every copy: in the zip one file for each Debian source package a
# library built into a program came from, its copyright file (the libraries the dependency cache
# built, tools/windows-deps.sh, and the MinGW-w64 runtime and GCC's runtime libraries, from their
# installed packages); in the tar the copyright file of each package in debian-packages.txt.
#
# Each unpacks into one folder of its own name. The version is CMake's project version
# (CMakeLists.txt). Whatever is not built yet is built first: the Linux programs and the demo
# data folder in build/release, configured as the test command configures it, the Windows
# programs by tools/build-windows.sh. Both downloads carry the data folder the Linux build
# assembles.
#
# Usage: bash tools/package.sh [linux] [windows]   (both when neither is named)
# DRUVEL_PACKAGES_DIR sets where the downloads go, DRUVEL_JOBS the builds' parallelism.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

kinds=("$@")
[ ${#kinds[@]} -gt 0 ] || kinds=(linux windows)
for kind in "${kinds[@]}"; do
  case $kind in
    linux | windows) ;;
    *)
      echo "usage: package.sh [linux] [windows]" >&2
      exit 2
      ;;
  esac
done

bash tools/setup.sh
jobs=${DRUVEL_JOBS:-$(nproc)}
. tools/compiler-cache.sh

host=build/release
if [ ! -f "$host/CMakeCache.txt" ]; then
  cmake -S . -B "$host" -G Ninja -DDRUVEL_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" >/dev/null
fi
cmake --build "$host" -j "$jobs" --target druvel2 druvel2_dx demo_data
version=$(cat "$host/version.txt")
data="$host/demo/Druvel 2 Files"

out=${DRUVEL_PACKAGES_DIR:-build/packages}
mkdir -p "$out"
out=$(cd "$out" && pwd)
stage=$(mktemp -d "$out/stage.XXXXXX")
trap 'rm -rf "$stage"' EXIT

say() { echo "package: $*" >&2; }

# The Debian package that holds the file, asked of dpkg under the names a merged /usr gives it;
# nothing when none does.
package_holding() {
  local file=$1 candidate owner
  for candidate in "$(realpath -s "$file")" "$(readlink -f "$file")" "/usr$file" "${file#/usr}"; do
    owner=$(dpkg-query -S "$candidate" 2>/dev/null | grep -v '^diversion' | head -1) || continue
    if [ -n "$owner" ]; then
      owner=${owner%%:*}
      echo "${owner%%,*}"
      return
    fi
  done
}

# The Debian packages that hold the libraries the programs name, one a line (apt brings what those
# use in turn): each library the program asks for by name, where the loader finds it. A library
# no package holds stops the packaging, since a player could not install it.
runtime_packages() {
  local lib owner
  for program in "$@"; do
    ldd "$program" >"$stage/ldd"
    readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | while read -r name; do
      awk -v name="$name" '$1 == name && $2 == "=>" { print $3 }' "$stage/ldd"
    done
  done | sort -u | while read -r lib; do
    owner=$(package_holding "$lib")
    if [ -z "$owner" ]; then
      say "no Debian package holds $lib, which the programs load"
      exit 1
    fi
    echo "$owner"
  done
  # The main edition's OpenGL is loaded by SDL when the window opens, not by the loader: the
  # dispatch library and Mesa's drivers.
  echo libgl1
  echo libgl1-mesa-dri
}

make_linux() {
  local name=Druvel2-$version-linux-x64
  local dir=$stage/$name
  say "making $name.tar.gz"
  mkdir -p "$dir"
  strip -o "$dir/druvel2" "$host/druvel2"
  strip -o "$dir/druvel2_dx" "$host/druvel2_dx"
  cp -r "$data" "$dir/"
  install -m 755 tools/packaging/play.sh "$dir/play.sh"
  sed "s/@VERSION@/$version/g" tools/packaging/README-linux.txt >"$dir/README.txt"
  runtime_packages "$host/druvel2" "$host/druvel2_dx" | sort -u >"$dir/debian-packages.txt"
  mkdir "$dir/licenses"
  local package
  while read -r package; do
    if [ ! -s "/usr/share/doc/$package/copyright" ]; then
      say "the package $package, which the programs use, has no copyright file"
      exit 1
    fi
    cp "/usr/share/doc/$package/copyright" "$dir/licenses/$package.txt"
  done <"$dir/debian-packages.txt"
  tar -C "$stage" --sort=name --owner=0 --group=0 --numeric-owner -czf "$stage/$name.tar.gz" "$name"
  mv "$stage/$name.tar.gz" "$out/"
  echo "$out/$name.tar.gz"
}

# Each library file of others that went into the Windows programs, as lld's records of their
# links (build/windows/<program>.linked, see tools/windows/link-record.sh) name it, one a line:
# the archives a member of which was loaded, and the object files linked whole. lld names a
# loaded member's archive by its file name alone, which the archive's "Reading" line gives the
# path of; the project's own files are named relative to the build, and left out.
linked_files() {
  awk '
    $1 == "ld.lld:" && $2 == "Reading" && $3 ~ /^\// {
      name = $3
      sub(/.*\//, "", name)
      if (name in path && path[name] != $3) {
        print "two archives named " name ": " path[name] " and " $3 > "/dev/stderr"
        exit 1
      }
      path[name] = $3
      if ($3 !~ /\.a$/) print $3
    }
    $1 == "ld.lld:" && $2 == "Loaded" {
      name = $3
      sub(/\(.*/, "", name)
      if (name in path) print path[name]
    }
  ' "$@" | while read -r file; do realpath -s "$file"; done | sort -u
}

# Writes into licenses/ of the folder the notice of each library the Windows programs link, one
# file for each Debian source package, with Windows' line ends: from the dependency cache for
# what it built, from the installed package's copyright file for the compiler's own libraries.
windows_notices() {
  local dir=$1 deps file relative owner package source notice
  deps=$(bash tools/windows-deps.sh --print-prefix)
  mkdir "$dir/licenses"
  linked_files build/windows/druvel2.linked build/windows/druvel2_dx.linked >"$stage/linked"
  while read -r file; do
    if [ "${file#"$deps"/}" != "$file" ]; then
      relative=${file#"$deps"/}
      owner=$(awk -v file="$relative" '$1 == file { print $2 }' "$deps/licenses/archives.txt")
      source=$owner
      notice=$deps/licenses/$owner.copyright
    else
      package=$(package_holding "$file")
      source=$(dpkg-query -W -f='${source:Package}' "$package" 2>/dev/null || true)
      notice=/usr/share/doc/$package/copyright
    fi
    if [ -z "$source" ] || [ ! -s "$notice" ]; then
      say "no notice is known for $file, which the Windows programs link"
      exit 1
    fi
    [ -f "$dir/licenses/$source.txt" ] || sed 's/$/\r/' "$notice" >"$dir/licenses/$source.txt"
  done <"$stage/linked"
}

make_windows() {
  local name=Druvel2-$version-windows-x64
  local dir=$stage/$name
  bash tools/build-windows.sh druvel2 druvel2_dx
  say "making $name.zip"
  mkdir -p "$dir"
  x86_64-w64-mingw32-strip -o "$dir/druvel2.exe" build/windows/druvel2.exe
  x86_64-w64-mingw32-strip -o "$dir/druvel2_dx.exe" build/windows/druvel2_dx.exe
  cp -r "$data" "$dir/"
  # Windows' own editors show a text's lines only when they end as Windows ends them.
  sed -e "s/@VERSION@/$version/g" -e 's/$/\r/' tools/packaging/README-windows.txt >"$dir/README.txt"
  windows_notices "$dir"
  (cd "$stage" && zip -q -r -X "$name.zip" "$name")
  mv "$stage/$name.zip" "$out/"
  echo "$out/$name.zip"
}

for kind in "${kinds[@]}"; do
  "make_$kind"
done

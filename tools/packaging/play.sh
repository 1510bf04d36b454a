#!/bin/sh
# Starts Druvel 2 from the folder this script is in, where the game finds its campaign, "Druvel 2
# Files". ./play.sh starts the main edition, ./play.sh --dx the DirectX edition (no OpenGL).
cd "$(dirname "$0")" || exit 1
program=./druvel2
if [ "${1:-}" = "--dx" ]; then program=./druvel2_dx; fi

# The libraries the programs use, by their Debian packages: a missing one is named, with the
# command that installs it, rather than left to the system's loader to report by a file name.
if command -v dpkg-query >/dev/null 2>&1; then
  missing=""
  while read -r package; do
    [ -n "$package" ] || continue
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
      missing="$missing $package"
    fi
  done <debian-packages.txt
  if [ -n "$missing" ]; then
    echo "Druvel 2 needs these Debian packages, which are not installed:$missing" >&2
    echo "Install them with: sudo apt install$missing" >&2
    exit 1
  fi
fi
exec "$program"

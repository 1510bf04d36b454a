#!/usr/bin/env bash
# Starts the game again and again on a private X server and counts the starts whose window
# opened. The server is one that resets itself whenever its last client leaves, as xvfb-run's
# and a bare X session's do, so a game that lets go of its display before its window opens is
# caught. Run it by hand; it is no part of the test suite.
#
#   bash tools/window_starts.sh [--dx] [--busy] [COUNT] [BUILD]
#
# --dx starts the DirectX edition; --busy keeps every core busy meanwhile (one spinning loop
# per core, ended with the script), the load under which a start once failed about one time in
# ten; COUNT is the number of starts (200); BUILD the build folder (build/release). The game
# starts on the build's demo data with a scratch home whose settings skip the start-up dialog.
# A start counts as opened when the game's window is mapped on the server, and as failed when
# the program ends first or says on standard error that its window could not be opened; each
# failure prints what the program said.
set -euo pipefail
cd "$(dirname "$0")/.."

program=druvel2
busy=0
count=200
build=build/release
for arg in "$@"; do
  case "$arg" in
    --dx) program=druvel2_dx ;;
    --busy) busy=1 ;;
    [0-9]*) count=$arg ;;
    *) build=$arg ;;
  esac
done
case "$build" in /*) ;; *) build="$(pwd)/$build" ;; esac
binary="$build/$program"
[ -x "$binary" ] || { echo "no $binary: build it first" >&2; exit 2; }
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "$tool is needed (bash tools/setup.sh installs it)" >&2; exit 2; }
done

scratch=$(mktemp -d)
server=""
spinners=()
game=""
finish() {
  [ -n "$game" ] && kill -KILL "$game" 2>/dev/null || true
  for pid in "${spinners[@]}"; do kill "$pid" 2>/dev/null || true; done
  [ -n "$server" ] && kill "$server" 2>/dev/null || true
  rm -rf "$scratch"
}
trap finish EXIT

# The game reads its data from the folder it starts in, and writes nothing there.
ln -s "$build/demo/Druvel 2 Files" "$scratch/Druvel 2 Files"
home="$scratch/home"
saves="$home/docs/Brackmoor Software/Druvel 2 Saved Games"
mkdir -p "$saves"
# Settings: word 0 the format, 2 sound off, 4 the dialog skipped, 12 x 13 a 1000 x 600 window,
# 14 windowed, 192 the block marker.
python3 - "$saves/Druvel2Settings.dat" <<'EOF'
import struct, sys
words = [0] * 223
words[0], words[4], words[12], words[13], words[14], words[192] = 1, 1, 1000, 600, 1, 5
open(sys.argv[1], "wb").write(struct.pack("<223h", *words))
EOF

# The server writes the number of its display once it listens.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$scratch/display" 2>/dev/null &
server=$!
for _ in $(seq 300); do
  [ -s "$scratch/display" ] && break
  kill -0 "$server" 2>/dev/null || { echo "Xvfb did not start" >&2; exit 2; }
  sleep 0.1
done
display=":$(head -n1 "$scratch/display")"

if [ "$busy" = 1 ]; then
  for _ in $(seq "$(nproc)"); do
    (while :; do :; done) &
    spinners+=($!)
  done
fi

opened=0
failed=0
for run in $(seq "$count"); do
  errors="$scratch/stderr.txt"
  env -C "$scratch" HOME="$home" XDG_DOCUMENTS_DIR="$home/docs" XDG_DATA_HOME="$home/data" DISPLAY="$display" \
    SDL_AUDIODRIVER=dummy "$binary" >/dev/null 2>"$errors" &
  game=$!
  result=""
  # A minute at most: a loaded machine starts slowly.
  for _ in $(seq 600); do
    if grep -q "could not be opened" "$errors"; then result=failed; break; fi
    if DISPLAY="$display" xdotool search --onlyvisible --pid "$game" --name '^Druvel 2: The Sundering$' >/dev/null 2>&1; then
      result=opened
      break
    fi
    if ! kill -0 "$game" 2>/dev/null; then result=ended; break; fi
    sleep 0.1
  done
  # SIGTERM is the window's close; a program waiting in a message box is ended outright.
  kill -TERM "$game" 2>/dev/null || true
  for _ in $(seq 100); do kill -0 "$game" 2>/dev/null || break; sleep 0.1; done
  kill -KILL "$game" 2>/dev/null || true
  wait "$game" 2>/dev/null || true
  game=""
  if [ "$result" = opened ]; then
    opened=$((opened + 1))
  else
    failed=$((failed + 1))
    echo "start $run: ${result:-no window after a minute}: $(cat "$errors")"
  fi
done
echo "$program: the window opened in $opened of $count starts ($failed failed)$([ "$busy" = 1 ] && echo ", every core busy")."
[ "$failed" = 0 ]

#!/usr/bin/env bash
# Runs a Windows program under Wine: CMake's cross-compiling emulator of the Windows build, so
# CTest runs the Windows test programs (and the build could run its tools) as it runs the Linux
# ones. Also the way a person runs a Windows program of the build by hand:
#
#   bash tools/windows/wine-run.sh build/windows/wine build/windows/druvel2.exe
#
# The first argument is the folder that holds Wine's state for this build: the prefix (Wine's
# C: drive and registry) and a home folder of its own, so that Wine never reads or writes the
# user's home (no links to its documents, no menu entries, no file associations, no desktop
# icons). The prefix is made on first use, once, whatever runs at the same time.
#
# The X display is the caller's: DISPLAY as set (a private Xvfb in the tests), none otherwise.
# With --no-window-manager, for a display that has none (the tests' Xvfb), Wine places and shows
# its windows itself; else it leaves that to the display's window manager, as on a desktop, and
# waits for the manager's answer (a second or more) each time a window is shown, hidden or
# closed, which a display without one never gives.
# The program runs as a child of this script, which ends with the program's exit status.
set -euo pipefail
unmanaged=0
if [ "${1:-}" = --no-window-manager ]; then
  unmanaged=1
  shift
fi
if [ $# -lt 2 ]; then
  echo "usage: wine-run.sh [--no-window-manager] STATE-FOLDER PROGRAM.exe [ARGUMENTS...]" >&2
  exit 2
fi
state=$(mkdir -p "$1" && cd "$1" && pwd)
shift

wine=${DRUVEL_WINE:-/usr/lib/wine/wine64}
export WINEPREFIX=$state/prefix
export HOME=$state/home
export XDG_CONFIG_HOME=$state/home/.config XDG_DATA_HOME=$state/home/.local/share
export XDG_CACHE_HOME=$state/home/.cache
unset XDG_DOCUMENTS_DIR XDG_DESKTOP_DIR XDG_DOWNLOAD_DIR XDG_MUSIC_DIR XDG_PICTURES_DIR XDG_VIDEOS_DIR
# Wine's own messages are not the program's: a test reads the program's output alone. A caller
# may still ask for channels (WINEDEBUG=+wgl shows every OpenGL call).
export WINEDEBUG=${WINEDEBUG:--all}
# No desktop integration (winemenubuilder), and no offer to download Mono or Gecko. No game
# controllers either: the game reads none, and Wine's drivers for their buses (HID and USB) start
# at every session's beginning in a process of their own, where one has been seen to crash on a
# busy machine.
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d;winebus.sys=d;wineusb.sys=d${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}"

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$HOME"
  exec 9>"$state/lock"
  flock 9
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    # Made without a display, so that no window asks anything; the tests bring their own.
    DISPLAY= "$wine" wineboot --init >/dev/null 2>&1 || true
    # wineboot returns before the server has written the registry to disk.
    "${wine%/*}/wineserver" -w || true
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      echo "wine-run.sh: Wine could not make its prefix in $WINEPREFIX" >&2
      exit 1
    fi
    # Wine links Documents, Desktop and the others to the home folder; a Windows program here
    # gets folders of its own, as on a Windows machine.
    for link in "$WINEPREFIX"/drive_c/users/*/*; do
      if [ -L "$link" ]; then
        rm "$link"
        mkdir "$link"
      fi
    done
  fi
  exec 9>&-
fi

# Wine answers a crash in any of its processes, its own services among them, with a dialog on the
# display that stands over the program's window until someone clicks it; a test run has no one to
# click. Without it the crash is still told, with its backtrace, on the error output.
if [ ! -f "$state/no-crash-dialog" ]; then
  exec 9>"$state/lock"
  flock 9
  if [ ! -f "$state/no-crash-dialog" ] &&
    DISPLAY= "$wine" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1; then
    touch "$state/no-crash-dialog"
  fi
  exec 9>&-
fi

# Whether Wine leaves its windows to a window manager is kept in the prefix (a file in the state
# folder says it does not), and changed when a run asks otherwise.
managed_state() { [ -f "$state/no-window-manager" ] && echo 1 || echo 0; }
if [ "$(managed_state)" != "$unmanaged" ]; then
  exec 9>"$state/lock"
  flock 9
  if [ "$(managed_state)" != "$unmanaged" ]; then
    key='HKCU\Software\Wine\X11 Driver'
    if [ "$unmanaged" = 1 ]; then
      DISPLAY= "$wine" reg add "$key" /v Managed /t REG_SZ /d N /f >/dev/null 2>&1 &&
        touch "$state/no-window-manager"
    else
      DISPLAY= "$wine" reg delete "$key" /v Managed /f >/dev/null 2>&1 || true
      rm -f "$state/no-window-manager"
    fi
  fi
  exec 9>&-
fi

# The program's output is passed on as it comes, through files of this run's own: the processes
# Wine starts beside the program (its server, Windows' services, the desktop) outlive it and keep
# what the program was given open, so a pipe given to Wine itself would stay open after the
# program ended, and a caller reading it (CTest) would wait for them. The run ends when the
# program does, with its exit status.
run=$(mktemp -d "$state/run.XXXXXX")
# Made before the program starts: a reader started first would find no file and give up, and the
# program's whole output (a test program's list of its cases) would be lost.
: >"$run/out"
: >"$run/err"
"$wine" "$@" >>"$run/out" 2>>"$run/err" &
program=$!
trap 'kill "$program" 2>/dev/null' HUP INT TERM
tail -s 0.1 -n +1 -f --pid="$program" "$run/out" &
out=$!
tail -s 0.1 -n +1 -f --pid="$program" "$run/err" >&2 &
err=$!
status=0
wait "$program" || status=$?
# A signal that ended the wait ends the program too; then its status is the one to give.
while kill -0 "$program" 2>/dev/null; do wait "$program" || status=$?; done
wait "$out" "$err" || true
rm -rf "$run"
exit "$status"

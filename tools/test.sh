#!/usr/bin/env bash
# Checks the floors of the includes and the layout of the code, sets everything up and runs the
# whole test suite twice: once optimised with debug information, once under AddressSanitizer and
# UndefinedBehaviorSanitizer. Both build with warnings as errors; clang-tidy reads the files the
# newest change touches (tools/style.sh) once the optimised build has made its compile commands.
# Then the Windows build: its libraries built once into the dependency cache when it has none
# (tools/windows-deps.sh), both programs, the tools and the test programs cross-built
# (tools/build-windows.sh), the player's downloads made (tools/package.sh), and the Windows
# build's tests run: the test programs under Wine, and the
# desktop tests (tests/desktop/: both programs under Wine from their first start to the start
# zone, and each download unpacked and played as far).
# The checks come first and the optimised suite next: a failure in either ends the run before
# any other test starts. The sanitizer tests and the Windows tests then run side by side; their
# builds start with the run, at the lowest priority (see "chain" below). Exits non-zero on the
# first failure.
#
# Usage: bash tools/test.sh [linux | windows]
#   linux    the checks and both Linux suites alone
#   windows  the checks and the Windows stage alone (its downloads and its tests under Wine)
set -euo pipefail
cd "$(dirname "$0")/.."
stages=${1:-all}
case $stages in
  all | linux | windows) ;;
  *)
    echo "usage: test.sh [linux | windows]" >&2
    exit 2
    ;;
esac
# Each stage's name is printed with the time since the start, so a slow stage shows in the log.
started_at=$(date +%s)
stage() {
  local t=$(($(date +%s) - started_at))
  printf '== %s (%d:%02d)\n' "$1" $((t / 60)) $((t % 60))
}

# The floors first: an include that goes around them fails at once, before any build.
bash tools/floors.sh
bash tools/setup.sh
# The layout and the named modes next: they need no build either.
bash tools/style.sh format

jobs=$(nproc)
# How many tests run at once (DRUVEL_TEST_JOBS): as many as there are cores unless set. The
# Windows tests under Wine run twice as many: a Wine program waits much of its time on Wine's
# server and on its windows' round trips to the X server, and alone left the cores half idle.
test_jobs=${DRUVEL_TEST_JOBS:-$jobs}
wine_test_jobs=${DRUVEL_TEST_JOBS:-$((jobs * 2))}
. tools/compiler-cache.sh

# The Linux tests' scratch folders (the system's temporary folder) lie in memory where the system
# has a writable tmpfs: the save tests send each file they write to the disk, as the game does,
# and on a busy disk that waiting took ten times their own work.
scratch=""
if [ -d /dev/shm ] && [ -w /dev/shm ] && [ "$(stat -f -c %T /dev/shm 2>/dev/null)" = tmpfs ]; then
  scratch=$(mktemp -d /dev/shm/druvel-tests.XXXXXX)
  # Open to every user, as the system's temporary folder is: the read-only folder tests run a
  # child as an ordinary user, whose folders must lie below it.
  chmod 1777 "$scratch"
fi

# Two chains of work need nothing of the optimised suite but its passing: the sanitizer build and
# its tests, and the Windows libraries, build, downloads and tests under Wine. Each starts with the
# run, in a session of its own at the lowest priority, so that its builds take only the cores the
# optimised build and tests leave idle (a link, a configure step, a test waiting on its window or
# on the disk). A chain waits at a gate (a file in $gates) before what needs the stage in front:
# the Windows build before it shares build/release (the optimised build must be done: two builds
# may not run in one folder), both chains' tests until the optimised suite has passed. Then both
# chains run at the normal priority, side by side, their output shown from their start on with
# each line marked by the chain's name, and the first failure of either ends the run. A failing
# stage ends every chain, and everything it started, with the run.
gates=$(mktemp -d)
declare -A chain_pid chain_log chain_shown
# chain NAME: starts NAME_chain (a function below), its output kept in a file until it is shown.
chain() {
  local name=$1
  chain_log[$name]=$(mktemp)
  # A session of its own is a scheduling group of its own where the kernel groups each session's
  # processes (autogroup), and a group's share is set by the group's priority, not by its
  # processes': both are lowered.
  setsid bash -c 'echo 19 >"/proc/$$/autogroup" 2>/dev/null; exec nice -n 19 bash -euo pipefail -c "$1"' \
    chain "${name}_chain" >"${chain_log[$name]}" 2>&1 &
  chain_pid[$name]=$!
}
# open_gate GATE: lets the chains waiting at GATE go on.
open_gate() { touch "$gates/$1"; }
# wait_at_gate GATE: waits at GATE (in a chain).
wait_at_gate() {
  until [ -e "$gates/$1" ]; do sleep 1; done
}
# show NAME: shows a chain's output, what it printed so far and then as it comes, each line
# marked with NAME, until the chain ends and its end has been waited for.
show() {
  local name=$1
  tail -s 0.2 -n +1 -f --pid="${chain_pid[$name]}" "${chain_log[$name]}" | sed -u "s/^/[$name] /" &
  chain_shown[$name]=$!
}
# raise NAME: a chain whose tests may start runs at the normal priority (where the system lets
# an ordinary user raise it: a session's group always, its processes' own priority as root).
raise() {
  local pid=${chain_pid[$1]}
  echo 0 >"/proc/$pid/autogroup" 2>/dev/null || true
  renice -n 0 -g "$pid" >/dev/null 2>&1 || true
}
# ended NAME STATUS: a chain has ended with STATUS: its output is shown to the end; fails when it
# did.
ended() {
  local name=$1 status=$2
  unset "chain_pid[$name]"
  if [ -n "${chain_shown[$name]:-}" ]; then
    wait "${chain_shown[$name]}" || true
  else
    sed "s/^/[$name] /" "${chain_log[$name]}"
  fi
  return $status
}
cleanup() {
  local pid
  for pid in "${chain_pid[@]}"; do
    kill -TERM -- "-$pid" 2>/dev/null || true
  done
  [ -z "$scratch" ] || rm -rf "$scratch"
  rm -rf "$gates"
  rm -f "${chain_log[@]}"
}
trap cleanup EXIT

# build DIR CMAKE-OPTIONS...: configures and builds one suite, warnings as errors.
build() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja -DDRUVEL_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

run_tests() {
  local dir=$1
  stage "tests of $dir"
  # The floors once more, on what was built: no floor names a function or a global above it.
  bash tools/floors.sh "$dir"
  TMPDIR=${scratch:-${TMPDIR:-/tmp}} ctest --test-dir "$dir" --output-on-failure -j "$test_jobs"
}

sanitizer_chain() {
  stage "sanitizer build"
  build build/asan -DCMAKE_BUILD_TYPE=Debug -DDRUVEL_SANITIZE=ON -DDRUVEL_BENCH=OFF
  wait_at_gate tested
  run_tests build/asan
}

windows_chain() {
  stage "Windows libraries"
  DRUVEL_JOBS=$jobs bash tools/windows-deps.sh
  wait_at_gate built
  stage "Windows build"
  DRUVEL_JOBS=$jobs bash tools/build-windows.sh
  stage "the player's downloads"
  DRUVEL_JOBS=$jobs bash tools/package.sh
  wait_at_gate tested
  stage "Windows tests under Wine"
  # The Windows test programs draw through SDL's Windows driver, which Wine shows on an X
  # display: a private one (the desktop tests start servers of their own). Wine's processes of
  # the tests' prefix end with the run.
  local status=0
  xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" \
    ctest --test-dir build/windows --output-on-failure -j "$wine_test_jobs" || status=$?
  WINEPREFIX="$PWD/build/windows/wine/prefix" /usr/lib/wine/wineserver -k 2>/dev/null || true
  return $status
}
export -f stage build run_tests wait_at_gate sanitizer_chain windows_chain
export started_at gates jobs test_jobs wine_test_jobs scratch

[ "$stages" = windows ] || chain sanitizer
[ "$stages" = linux ] || chain windows

if [ "$stages" = windows ]; then
  open_gate built
else
  stage "optimised build"
  # Line tables only (-g1): a failing test still shows files and lines, and the build takes
  # about a third less compiler time than with full debug information.
  build build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
  open_gate built
  run_tests build/release
  stage "clang-tidy on the changed files"
  bash tools/style.sh tidy build/release
fi

# A chain can only have ended by now by failing (a build's error): it ends the run.
for name in "${!chain_pid[@]}"; do
  if ! kill -0 "${chain_pid[$name]}" 2>/dev/null; then
    status=0
    wait "${chain_pid[$name]}" || status=$?
    ended "$name" $status
  fi
done
for name in "${!chain_pid[@]}"; do
  raise "$name"
  show "$name"
done
open_gate tested
# The first chain to fail ends the run, the others with it.
while [ ${#chain_pid[@]} -gt 0 ]; do
  status=0
  wait -n -p done_pid "${chain_pid[@]}" || status=$?
  for name in "${!chain_pid[@]}"; do
    [ "${chain_pid[$name]}" != "$done_pid" ] || ended "$name" $status
  done
done
stage "all passed"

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
# The stages come in that order, and a failing one ends the run before the next; but work that
# needs nothing of the stage in front starts beside it at the lowest priority (the Windows
# libraries from the start, the sanitizer build beside the optimised tests, the Windows build
# beside the sanitizer tests) on up to four cores, so that a core the stage in front leaves idle
# is not lost; on more, the stage in front fills them itself. Exits non-zero on the first failure.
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
started=$SECONDS
stage() {
  local t=$((SECONDS - started))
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

# Work that needs nothing of the stage before it is started early, at the lowest priority: it
# runs in the time the stage in front leaves a core idle (a link, a configure step, a test
# waiting on its window or on the disk), and its own stage then waits for it and finishes what
# is left. Each runs in a session of its own, so that a failing stage ends it, and everything it
# started, with the run; its output is shown when its own stage comes.
# That pays on a few cores, where the tests leave cores idle. On more than four the stage in
# front keeps the cores busy itself, and work beside it only slows the stage's longest tests: a
# virtual core lent to the background shares its caches (and, on a host that pairs its virtual
# cores, its execution units) with one of the stage's (eight cores, cold: 17.3 and 18.0 minutes
# with each stage's work run when the stage comes, 19.0 with it beside the stage in front, and
# a sixth less CPU time). There each stage does its own work when it comes;
# DRUVEL_TEST_OVERLAP=1 or 0 chooses either way.
overlap=${DRUVEL_TEST_OVERLAP:-$([ "$jobs" -le 4 ] && echo 1 || echo 0)}
declare -A background_pid background_log background_command
background() {
  local name=$1
  shift
  if [ "$overlap" != 1 ]; then
    background_command[$name]=$(printf '%q ' "$@")
    return
  fi
  background_log[$name]=$(mktemp)
  # A session of its own is a scheduling group of its own where the kernel groups each session's
  # processes (autogroup), and a group's share is set by the group's priority, not by its
  # processes': both are lowered.
  setsid bash -c 'echo 19 >"/proc/$$/autogroup" 2>/dev/null; exec nice -n 19 "$@"' background "$@" \
    >"${background_log[$name]}" 2>&1 &
  background_pid[$name]=$!
}
# finish NAME: waits for NAME's work and shows its output, or does the work now where nothing
# runs beside the stages; its failure is the caller's.
finish() {
  local name=$1 status=0
  if [ -n "${background_command[$name]:-}" ]; then
    eval "${background_command[$name]}" || status=$?
    unset "background_command[$name]"
    return $status
  fi
  wait "${background_pid[$name]}" || status=$?
  cat "${background_log[$name]}"
  rm -f "${background_log[$name]}"
  unset "background_pid[$name]"
  return $status
}
cleanup() {
  local pid
  for pid in "${background_pid[@]}"; do
    kill -TERM -- "-$pid" 2>/dev/null || true
  done
  [ -z "$scratch" ] || rm -rf "$scratch"
}
trap cleanup EXIT

# build DIR CMAKE-OPTIONS...: configures and builds one suite, warnings as errors.
build() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja -DDRUVEL_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}
export -f build
export jobs

run_tests() {
  local dir=$1
  stage "tests of $dir"
  # The floors once more, on what was built: no floor names a function or a global above it.
  bash tools/floors.sh "$dir"
  TMPDIR=${scratch:-${TMPDIR:-/tmp}} ctest --test-dir "$dir" --output-on-failure -j "$test_jobs"
}

sanitizer_options=(-DCMAKE_BUILD_TYPE=Debug -DDRUVEL_SANITIZE=ON -DDRUVEL_BENCH=OFF)

linux_stages() {
  stage "optimised build"
  # Line tables only (-g1): a failing test still shows files and lines, and the build takes
  # about a third less compiler time than with full debug information.
  build build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
  # The sanitizer build needs nothing of the optimised tests: it starts beside them.
  background sanitizer-build bash -c 'build "$@"' _ build/asan "${sanitizer_options[@]}"
  run_tests build/release
  stage "clang-tidy on the changed files"
  bash tools/style.sh tidy build/release
  stage "sanitizer build"
  finish sanitizer-build
  # The Windows build needs nothing of the sanitizer tests (tools/build-windows.sh waits for the
  # Windows libraries, whose builds take turns): it starts beside them.
  if [ "$stages" = all ]; then
    background windows-build env DRUVEL_JOBS="$jobs" bash tools/build-windows.sh
  fi
  run_tests build/asan
}

windows_stage() {
  stage "Windows libraries"
  if [ -n "${background_pid[windows-libraries]:-}${background_command[windows-libraries]:-}" ]; then
    finish windows-libraries
  else
    DRUVEL_JOBS=$jobs bash tools/windows-deps.sh >/dev/null
  fi
  stage "Windows build"
  if [ -n "${background_pid[windows-build]:-}${background_command[windows-build]:-}" ]; then
    finish windows-build
  else
    DRUVEL_JOBS=$jobs bash tools/build-windows.sh
  fi
  stage "the player's downloads"
  DRUVEL_JOBS=$jobs bash tools/package.sh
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

# The Windows libraries need nothing of the Linux stages: with the whole command they are
# fetched from Debian's archive and built from the start.
if [ "$stages" = all ]; then
  background windows-libraries env DRUVEL_JOBS="$jobs" bash tools/windows-deps.sh
fi
# Each stage is called on its own line, never in a test: set -e holds inside it only so.
if [ "$stages" != windows ]; then
  linux_stages
fi
if [ "$stages" != linux ]; then
  windows_stage
fi
stage "all passed"

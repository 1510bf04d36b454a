#!/usr/bin/env bash
# Fuzzes the game's loaders: builds the libFuzzer targets of fuzz/ in build/fuzz (clang, with
# AddressSanitizer and UndefinedBehaviorSanitizer) and runs each for SECONDS, JOBS at a time.
#
#   tools/fuzz.sh [SECONDS] [TARGET...]     (default 60 seconds each, every target)
#
# TARGET is a name of fuzz/<name>_target.cpp (scripts, saved_games ...). Each target starts from
# its seeds (made from the demo's built files) and the corpus it grew before, kept in
# build/fuzz/corpus/<name>. A finding (crash, sanitizer report, timeout, slow unit, a refused
# save that changed the world) is written to build/fuzz/findings/<name>/: mend the fault, then
# copy the file into fuzz/reproducers/<name>/ so the replay test keeps it found.
#
# A loop bounded only by data shows as a timeout or a slow unit: a unit normally takes a few
# milliseconds (a saved game, 15 MB of files loaded and the world run, up to a few seconds on a
# busy machine), so each target gets a timeout far above that and every unit over a second (ten
# for saved games and the campaign file) is reported as a slow unit.
#
# Environment: DRUVEL_FUZZ_JOBS (targets at once, default 2), DRUVEL_FUZZ_BUILD (build folder).
set -euo pipefail

seconds=${1:-60}
[ $# -gt 0 ] && shift
root=$(cd "$(dirname "$0")/.." && pwd)
build=${DRUVEL_FUZZ_BUILD:-$root/build/fuzz}
jobs=${DRUVEL_FUZZ_JOBS:-2}
. "$root/tools/compiler-cache.sh"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DDRUVEL_FUZZ=ON -DDRUVEL_TESTS=OFF \
  -DDRUVEL_BENCH=OFF -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" >/dev/null
cmake --build "$build" -j4

if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for f in "$root"/fuzz/*_target.cpp; do
    n=$(basename "$f" .cpp)
    targets+=("${n%_target}")
  done
fi

export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p "$build/logs"

run_one() {
  local name=$1 corpus=$build/corpus/$1 findings=$build/findings/$1/
  local timeout=30 slow=1
  case $name in saved_games|campaign_file) timeout=120 slow=10 ;; esac
  mkdir -p "$corpus" "$findings"
  "$build/fuzz_replay_$name" --write-seeds "$corpus" >/dev/null
  /usr/bin/time -f "cpu %U user %S sys" -o "$build/logs/$name.time" "$build/fuzz_$name" "$corpus" -max_total_time="$seconds" -timeout="$timeout" \
    -report_slow_units="$slow" -artifact_prefix="$findings" -print_final_stats=1 -detect_leaks=0 \
    >"$build/logs/$name.log" 2>&1 || true
  echo "$name: $(grep -o "stat::number_of_executed_units: [0-9]*" "$build/logs/$name.log" | grep -o "[0-9]*$") units, $(cat "$build/logs/$name.time" 2>/dev/null | tail -1), findings: $(ls "$findings" | wc -l)"
}
export -f run_one
export build seconds
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one {}'

#!/usr/bin/env bash
# Keeps the code as it is written: the layout of every C++ file (.clang-format), the interface
# modes compared only by their names, and clang-tidy's checks (.clang-tidy) on the files a change
# touches. The test command runs it, so CI does.
#
#   tools/style.sh format          every file laid out as .clang-format says; modes by name
#   tools/style.sh tidy BUILD_DIR  clang-tidy on the changed files, with BUILD_DIR's compile
#                                  commands
#
# "Changed" is what the commits since DRUVEL_CHANGE_BASE touch (a commit or a branch: a branch
# being landed sets it to main), else what the newest commit touches: the checks take seconds a
# file, and the files no change touches passed them when they last changed.
set -uo pipefail
cd "$(dirname "$0")/.."

sources() { git ls-files -- '*.cpp' '*.h' 2>/dev/null; }

check_format() {
  local status=0
  local bad
  bad=$(sources | xargs clang-format --dry-run 2>&1 | grep -E '^[^ ]+:[0-9]+:[0-9]+: (warning|error)' |
        cut -d: -f1 | sort -u)
  if [ -n "$bad" ]; then
    echo "style: these files are not laid out as .clang-format says (run clang-format -i on them):"
    printf '  %s\n' $bad
    status=1
  fi
  # The mode words are read by the names beside them (world/utilities.h): a bare number would
  # hide what a test means, and saves hold the numbers, so they must never move.
  local modes
  modes=$(git grep -n -E '\b(ui_mode|game_mode)\s*(==|!=|<=|>=|<|>)\s*-?[0-9]+|\b[0-9]+\s*(==|!=|<=|>=|<|>)\s*(ui_mode|game_mode)\b|set_ui_mode\(\s*[0-9]' \
    -- kit world render rules ui script dx 2>/dev/null)
  if [ -n "$modes" ]; then
    echo "style: a mode word compared with a bare number; use the names in world/utilities.h:"
    printf '%s\n' "$modes"
    status=1
  fi
  return $status
}

changed_files() {
  local build=$1
  local base=${DRUVEL_CHANGE_BASE:-}
  local list
  if [ -n "$base" ]; then
    list=$(git diff --name-only "$base" HEAD -- 2>/dev/null)
  else
    list=$(git show --format= --name-only HEAD 2>/dev/null)
  fi
  # A changed header is checked through the file of its own module. A file the build does not
  # compile (the other system's side of the kit, <name>_windows.cpp in a Linux build) is left
  # out: clang-tidy could not compile it either.
  printf '%s\n' $list | sed -n -E 's/\.h$/.cpp/; /^(kit|world|render|rules|ui|script|dx|tools)\/[^/]+\.cpp$/p' |
    sort -u | while read -r f; do [ -e "$f" ] && grep -qF "/$f\"" "$build/compile_commands.json" && echo "$f"; done
}

check_tidy() {
  local build=$1
  if [ ! -e "$build/compile_commands.json" ]; then
    echo "style: no $build/compile_commands.json; configure the build first"
    return 1
  fi
  local files
  files=$(changed_files "$build")
  if [ -z "$files" ]; then
    echo "style: clang-tidy: no changed source files"
    return 0
  fi
  echo "style: clang-tidy on $(printf '%s\n' $files | wc -l) changed files"
  local out
  out=$(printf '%s\n' $files | xargs -P "$(nproc)" -n 1 clang-tidy -p "$build" --quiet 2>/dev/null |
        grep -E '^[^ ]+:[0-9]+:[0-9]+: (warning|error):')
  if [ -n "$out" ]; then
    printf '%s\n' "$out" | sort -u
    return 1
  fi
  return 0
}

case "${1:-}" in
  format) check_format ;;
  tidy) check_tidy "${2:?build folder}" ;;
  *) echo "usage: tools/style.sh format | tidy BUILD_DIR" >&2; exit 2 ;;
esac

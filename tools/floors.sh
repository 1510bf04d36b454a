#!/usr/bin/env bash
# Checks that the code keeps to the floors. The game's folders stand as floors, lowest first:
# kit/ world/ render/ rules/ ui/ script/. A file uses what stands on its own floor or below.
# Where a lower floor must reach up, it calls through a seam: a table of functions that the lower
# floor declares in a header of its own (listed below; its first comment names the seam, and it
# declares `struct <seam>_seam_table` and the table `<seam>_seam`) and that the higher floor fills
# at the start of run. So no file includes a header of a higher floor, and no floor names a
# function or a global of a higher one.
#
# bash tools/floors.sh            the include lines (the top-level .cpp and .h files of the six
#                                 folders, lines `#include "folder/..."`) and the seam headers
# bash tools/floors.sh BUILD_DIR  the same, then the symbols of the floors' libraries built in
#                                 BUILD_DIR (libdruvel_<floor>.a): a symbol a floor uses but does
#                                 not define must not be defined by a higher floor
#
# Exits 1, naming the file and the include or the symbol, on an upward include, on a seam header
# that is missing or does not keep the form above, or on a call up by name.
set -uo pipefail
cd "$(dirname "$0")/.."

floors=(kit world render rules ui script)

# The seams, each declared on the lowest floor that calls through it.
seams=(
  world/text_library_seam.h
  render/area_aim_seam.h
  render/item_description_seam.h
  render/nearby_effect_seam.h
  rules/dialog_seam.h
  rules/hint_seam.h
  rules/object_script_seam.h
  rules/saved_scripts_seam.h
  rules/screen_seam.h
  rules/view_input_seam.h
  ui/scenario_data_seam.h
  ui/talk_seam.h
)

declare -A rank=()
for i in "${!floors[@]}"; do rank[${floors[$i]}]=$((i + 1)); done

status=0
includes=0
for folder in "${floors[@]}"; do
  for file in "$folder"/*.cpp "$folder"/*.h; do
    [ -e "$file" ] || continue
    while IFS= read -r target; do
      up=${target%%/*}
      [ -n "${rank[$up]:-}" ] || continue
      includes=$((includes + 1))
      if [ "${rank[$up]}" -gt "${rank[$folder]}" ]; then
        echo "floors: $file includes $target, a header of a higher floor" >&2
        status=1
      fi
    done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
  done
done

# Every *_seam.h of the floors is listed, and every listed one keeps the form.
for folder in "${floors[@]}"; do
  for file in "$folder"/*_seam.h; do
    [ -e "$file" ] || continue
    case " ${seams[*]} " in
      *" $file "*) ;;
      *) echo "floors: $file is not listed among the seams" >&2
         status=1 ;;
    esac
  done
done
for s in "${seams[@]}"; do
  if [ ! -e "$s" ]; then
    echo "floors: the seam header $s is listed but missing" >&2
    status=1
    continue
  fi
  name=$(basename "$s" .h)
  first_comment=$(grep -m1 '^//' "$s")
  case "$first_comment" in
    "// Seam: "?*) ;;
    *) echo "floors: the first comment of the seam header $s does not name its seam" >&2
       status=1 ;;
  esac
  if ! grep -q "^struct ${name}_table {" "$s" || ! grep -q "^extern ${name}_table ${name};" "$s"; then
    echo "floors: $s does not declare struct ${name}_table and its table ${name}" >&2
    status=1
  fi
done

# The symbols: what each floor's library uses and does not define, against what the floors above
# define (a symbol defined on several floors, an inline function's, counts for the lowest).
build=${1:-}
symbols_checked=""
if [ -n "$build" ]; then
  listing=()
  for folder in "${floors[@]:1}"; do
    archive="$build/libdruvel_$folder.a"
    if [ ! -e "$archive" ]; then
      echo "floors: $archive is missing: build the floors first" >&2
      exit 1
    fi
    listing+=("$archive")
  done
  # One listing of every archive: "archive:object: address T symbol" or "archive:object: U symbol".
  upward=$(nm -A --extern-only "${listing[@]}" 2>/dev/null | awk -v floors="${floors[*]:1}" '
    BEGIN { n = split(floors, f, " "); for (i = 1; i <= n; ++i) rank[f[i]] = i }
    NF < 3 { next }
    {
      split($1, part, ":"); archive = part[1]; object = part[2]
      sub(/.*libdruvel_/, "", archive); sub(/\.a$/, "", archive)
      if ($(NF - 1) == "U") { used[++uses] = archive " " object " " $NF; next }
      if (!($NF in owner) || rank[archive] < rank[owner[$NF]]) owner[$NF] = archive
    }
    END {
      for (i = 1; i <= uses; ++i) {
        split(used[i], u, " ")
        if ((u[3] in owner) && rank[owner[u[3]]] > rank[u[1]])
          print u[1] "/" substr(u[2], 1, length(u[2]) - 2) " names " u[3] " of " owner[u[3]] "/"
      }
    }' | c++filt)
  if [ -n "$upward" ]; then
    while IFS= read -r line; do echo "floors: $line, a higher floor" >&2; done <<< "$upward"
    status=1
  fi
  symbols_checked=", and no floor of $build names a higher one's symbols"
fi

if [ "$status" -eq 0 ]; then
  echo "floors: $includes includes of the floors, none upward; ${#seams[@]} seams$symbols_checked"
else
  echo "floors: the code goes around the floors" >&2
fi
exit "$status"

#!/usr/bin/env bash
# Checks that the include lines keep to the floors. The game's folders stand as floors, lowest
# first: kit/ world/ render/ rules/ ui/ script/. A file includes headers of its own floor or
# below; a lower floor reaches up only through the seam headers listed below, each of which
# names its seam in its first comment ("// Seam: ...").
#
# Lists every upward include (the top-level .cpp and .h files of the six folders, include lines
# `#include "folder/..."`) and exits 1, naming the file and the include, on one that does not go
# through a listed seam, or on a listed seam header whose first comment does not name its seam.
set -uo pipefail
cd "$(dirname "$0")/.."

floors=(kit world render rules ui script)

# The seams: the only headers a lower floor may include from a higher one.
seams=(
  render/coin_sound_seam.h
  rules/area_aim_seam.h
  rules/item_descriptions.h
  rules/nearby_effect_seam.h
  script/object_script_seam.h
  script/saved_scripts_seam.h
  script/scenario_data_seam.h
  script/talk_seam.h
  ui/dialog_seam.h
  ui/hint_seam.h
  ui/inventory_help_seam.h
  ui/screen_seam.h
  ui/view_input_seam.h
)

# Upward includes that still wait for their move down (or for a seam of their own). The list only
# shrinks: an upward include that is neither through a seam nor listed here fails the check, and
# a listed one that has gone must be struck off, so the list always says what is left to do.
pending=(
)

declare -A rank=()
for i in "${!floors[@]}"; do rank[${floors[$i]}]=$((i + 1)); done
declare -A is_seam=()
for s in "${seams[@]}"; do is_seam[$s]=1; done
declare -A is_pending=() still_pending=()
for p in "${pending[@]}"; do is_pending[$p]=1; done

status=0
upward=0
for folder in "${floors[@]}"; do
  for file in "$folder"/*.cpp "$folder"/*.h; do
    [ -e "$file" ] || continue
    while IFS= read -r target; do
      up=${target%%/*}
      [ -n "${rank[$up]:-}" ] || continue
      [ "${rank[$up]}" -gt "${rank[$folder]}" ] || continue
      upward=$((upward + 1))
      if [ -n "${is_seam[$target]:-}" ]; then
        echo "seam  $file -> $target"
      elif [ -n "${is_pending[$file -> $target]:-}" ]; then
        still_pending[$file -> $target]=1
        echo "to move  $file -> $target"
      else
        echo "floors: $file includes $target, a higher floor, not through a seam" >&2
        status=1
      fi
    done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
  done
done

for p in "${pending[@]}"; do
  if [ -z "${still_pending[$p]:-}" ]; then
    echo "floors: $p is no longer included: strike it off the pending list" >&2
    status=1
  fi
done

for s in "${seams[@]}"; do
  if [ ! -e "$s" ]; then
    echo "floors: the seam header $s is listed but missing" >&2
    status=1
    continue
  fi
  first_comment=$(grep -m1 '^//' "$s")
  case "$first_comment" in
    "// Seam: "?*) ;;
    *) echo "floors: the first comment of the seam header $s does not name its seam" >&2
       status=1 ;;
  esac
done

if [ "$status" -eq 0 ]; then
  echo "floors: $upward upward includes: $((upward - ${#pending[@]})) through the ${#seams[@]} seams, ${#pending[@]} still to move"
else
  echo "floors: $upward upward includes; an include goes around the floors" >&2
fi
exit "$status"

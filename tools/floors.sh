#!/usr/bin/env bash
# Checks that the include lines keep to the floors. The game's folders stand as floors, lowest
# first: kit/ world/ render/ rules/ ui/ script/. A file includes headers of its own floor or
# below; a floor above world/ reaches up only through the seam headers listed below, each of
# which names its seam in its first comment ("// Seam: "). kit/ and world/ reach up not at all.
#
# Lists every upward include (the top-level .cpp and .h files of the six folders, include lines
# `#include "folder/..."`) and exits 1, naming the file and the include, on one that does not go
# through a listed seam, on any upward include from kit/ or world/, or on a listed seam header
# whose first comment does not name its seam.
set -uo pipefail
cd "$(dirname "$0")/.."

floors=(kit world render rules ui script)

# The seams: the only headers a lower floor may include from a higher one.
seams=(
)

declare -A rank=()
for i in "${!floors[@]}"; do rank[${floors[$i]}]=$((i + 1)); done
declare -A is_seam=()
for s in "${seams[@]}"; do is_seam[$s]=1; done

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
      if [ "$folder" = kit ] || [ "$folder" = world ]; then
        # The records and the platform stand on their own: no seam reaches up from them.
        echo "floors: $file includes $target: $folder/ includes nothing above it" >&2
        status=1
      elif [ -n "${is_seam[$target]:-}" ]; then
        echo "seam  $file -> $target"
      else
        echo "floors: $file includes $target, a higher floor, not through a seam" >&2
        status=1
      fi
    done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
  done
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
  echo "floors: $upward upward includes, all through the ${#seams[@]} seams"
else
  echo "floors: $upward upward includes; an include goes around the floors" >&2
fi
exit "$status"

#!/usr/bin/env bash
# Sets everything up, builds the game and starts it on the project's own demo data.
# Pass --dx to start the DirectX edition instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh

program=druvel2
if [ "${1:-}" = "--dx" ]; then program=druvel2_dx; fi

. tools/compiler-cache.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# dv2_check too, so that the README's data check runs after this command as after the tests.
cmake --build build/release -j "$(nproc)" --target "$program" demo_data dv2_check

# The game looks for its data in "Druvel 2 Files" in the folder it starts from; the build
# assembles the demo campaign there.
cd build/release/demo
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a "../$program"
fi
exec "../$program"

#!/usr/bin/env bash
# Builds the normal and the sanitizer build side by side and runs every test in both.
# Usage: scripts/test.sh [ctest arguments, e.g. -L unit or -L e2e]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
# Two builds at once: share the cores, and keep each compiler about 2 GiB of memory.
cores=$(nproc)
mem_gib=$(( $(awk '/MemTotal/ {print $2}' /proc/meminfo) / 1048576 ))
jobs=$(( cores < mem_gib / 2 ? cores : mem_gib / 2 ))
jobs=$(( jobs / 2 > 0 ? jobs / 2 : 1 ))
# A compiler warning in the project's own code fails the build.
cmake --preset default -DSV_WERROR=ON >/dev/null
cmake --preset asan -DSV_WERROR=ON >/dev/null
cmake --build --preset default -j "$jobs" & p1=$!
cmake --build --preset asan -j "$jobs" & p2=$!
rc=0
wait $p1 || rc=1
wait $p2 || rc=1
[ $rc -eq 0 ] || { echo "build failed"; exit 1; }
rc=0
ctest --preset default "$@" || rc=1
ctest --preset asan "$@" || rc=1
exit $rc

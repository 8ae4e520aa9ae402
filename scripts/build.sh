#!/usr/bin/env bash
# Installs what is missing, then configures and builds into build/.
#   scripts/build.sh            everything: the program, its tests and benchmarks;
#   scripts/build.sh --program  the program and what it links, nothing else.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
if [ "${1:-}" = "--program" ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
  cmake --build build --parallel --target tarnova
else
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON >/dev/null
  cmake --build build --parallel
fi

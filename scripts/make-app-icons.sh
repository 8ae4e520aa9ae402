#!/usr/bin/env bash
# Draws the program's icons under resources/desktop/icons again from the
# barrel mark, after a change to the mark; tst_ApplicationIcons checks them.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build build --target tarnova_make_icons
rm -rf resources/desktop/icons
./build/src/app/tarnova_make_icons resources/desktop/icons

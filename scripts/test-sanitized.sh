#!/usr/bin/env bash
# Builds Tarnova under AddressSanitizer, UndefinedBehaviorSanitizer and
# LeakSanitizer into build-asan/ and runs every test there.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNOVA_SANITIZE=ON "${launcher[@]}" >/dev/null
cmake --build build-asan --parallel
export QT_QPA_PLATFORM=offscreen
cd build-asan
ctest --output-on-failure --parallel "$(nproc)" "$@"

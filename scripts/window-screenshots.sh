#!/usr/bin/env bash
# Builds the program and takes pictures of its own windows under a private X
# server, with Qt's default renderer (the gallery draws in software): every
# page, the menus and the sheets, light and dark, into build/screenshots/real/.
# Offline: the catalogue comes from the test fixtures over loopback, and a
# stand-in brew keeps one cask behind so that Updates has something to show.
# The tour is built with the tests, on the harness the start tests use.
#   window-screenshots.sh [--output FOLDER] [--theme Light|Dark ...]
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON >/dev/null
cmake --build build --parallel 3 --target tarnova tarnova_window_tour
exec build/tests/app/tarnova_window_tour "$@"

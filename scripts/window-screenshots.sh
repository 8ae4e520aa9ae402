#!/usr/bin/env bash
# Builds the program and takes pictures of its own windows under a private X
# server, with Qt's default renderer (the gallery draws in software): every
# page, the menus and the sheets, light and dark, into build/screenshots/real/.
# Offline: the catalogue comes from the test fixtures over loopback, and a
# stand-in brew keeps one cask behind so that Updates has something to show.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --build build --parallel 3 --target tarnova
exec python3 scripts/window-screenshots.py "$@"

#!/usr/bin/env bash
# Builds the program alone (no tests) and starts it. Without a display it runs inside a virtual one.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh --program
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting Tarnova inside a virtual X server." >&2
  exec xvfb-run -a ./build/src/app/tarnova "$@"
fi
exec ./build/src/app/tarnova "$@"

#!/usr/bin/env bash
# Times, on two cores (taskset -c 0,1) as small CI machines have them, what a
# contributor and CI wait for, each from a clean clone of this repository:
#   first window:  ./scripts/run.sh until the main window shows;
#   .ci/run:       the whole continuous-integration run (build, then tests);
#   one change:    a one-file change in src/catalog rebuilt, its tests rerun;
# the size of the build folder after .ci/run; and, in that folder, switching
# between the README's two commands: run.sh's build after test.sh's and back,
# each with the number of sources it compiled. Nothing is cached between
# steps: ccache is off and every clone starts without a build folder.
#
# Usage: scripts/time-build.sh [--skip-first-window] [REVISION]
# REVISION (default HEAD) is checked out in the clones, so that an older
# revision can be timed by the same script for a before-and-after figure.
set -euo pipefail
cd "$(dirname "$0")/.."
repository=$(pwd)

first_window=1
if [ "${1:-}" = "--skip-first-window" ]; then
  first_window=0
  shift
fi
revision=${1:-HEAD}
cores=0,1

./scripts/install-deps.sh
work=$(mktemp -d "${TMPDIR:-/tmp}/tarnova-timing.XXXXXX")
xvfb_pid=
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
export CCACHE_DISABLE=1

clone() {
  git clone --quiet --no-local "$repository" "$1"
  git -C "$1" checkout --quiet "$(git -C "$repository" rev-parse "$revision")"
}

seconds_since() {
  echo $(( $(date +%s) - $1 ))
}

report() {
  printf '%-58s %5d s (%d min %02d s)\n' "$1" "$2" $(( $2 / 60 )) $(( $2 % 60 ))
}

echo "Timing $(git rev-parse --short "$revision") on cores $cores of $(nproc --all); load now: $(cut -d' ' -f1-3 /proc/loadavg)"

if [ "$first_window" = 1 ]; then
  clone "$work/run"
  # A display of its own, a home of its own, and a proxy on a closed port,
  # so the program neither touches the user's settings nor reaches out.
  display=:$(( 90 + RANDOM % 400 ))
  Xvfb "$display" -screen 0 1440x900x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  mkdir -p "$work/home"
  start=$(date +%s)
  (cd "$work/run" && DISPLAY=$display HOME=$work/home XDG_CONFIG_HOME=$work/home/.config \
    XDG_CACHE_HOME=$work/home/.cache XDG_DATA_HOME=$work/home/.local/share \
    http_proxy=http://127.0.0.1:9 https_proxy=http://127.0.0.1:9 \
    taskset -c "$cores" ./scripts/run.sh >"$work/run.log" 2>&1) &
  runner=$!
  until DISPLAY=$display xdotool search --onlyvisible --name '^Tarnova$' >/dev/null 2>&1; do
    if ! kill -0 "$runner" 2>/dev/null; then
      echo "run.sh ended before a window showed:" >&2
      tail -n 30 "$work/run.log" >&2
      exit 1
    fi
    sleep 1
  done
  first_window_seconds=$(seconds_since "$start")
  # run.sh starts the program by a relative path: it is the runner's child,
  # or the runner itself where the shell exec'd it.
  pkill -TERM -P "$runner" || kill -TERM "$runner" 2>/dev/null || true
  wait "$runner" || true
  report "./scripts/run.sh, clean clone to the first window" "$first_window_seconds"
  rm -rf "$work/run"
fi

clone "$work/ci"
start=$(date +%s)
(cd "$work/ci" && taskset -c "$cores" ./scripts/build.sh >"$work/build.log" 2>&1) || {
  tail -n 30 "$work/build.log" >&2; exit 1; }
build_seconds=$(seconds_since "$start")
report ".ci/run, clean clone: build" "$build_seconds"
# A failing test is reported with the figures rather than ending the timing.
start=$(date +%s)
(cd "$work/ci/build" && QT_QPA_PLATFORM=offscreen taskset -c "$cores" \
  ctest --output-on-failure --parallel 2 >"$work/ctest.log" 2>&1) || {
  echo "Tests failed:" >&2; sed -n '/tests passed/,$p' "$work/ctest.log" >&2; }
test_seconds=$(seconds_since "$start")
report ".ci/run, clean clone: tests ($(grep -o '[0-9]*% tests passed.*' "$work/ctest.log" | head -1))" "$test_seconds"
report ".ci/run, clean clone: whole" $(( build_seconds + test_seconds ))

# One source file of the catalogue changed as an edit would change it.
changed=$work/ci/src/catalog/CaskDecoding.cpp
printf '\n// A change for timing.\n' >>"$changed"
start=$(date +%s)
(cd "$work/ci" && taskset -c "$cores" cmake --build build --parallel 2 >"$work/change.log" 2>&1) || {
  tail -n 30 "$work/change.log" >&2; exit 1; }
relinked=$(grep -c 'Linking' "$work/change.log" || true)
(cd "$work/ci/build/tests/catalog" && QT_QPA_PLATFORM=offscreen taskset -c "$cores" \
  ctest --output-on-failure --parallel 2 >"$work/change-tests.log" 2>&1) || {
  echo "Tests failed:" >&2; sed -n '/tests passed/,$p' "$work/change-tests.log" >&2; }
report "one change in src/catalog: rebuilt ($relinked linked), its tests rerun" "$(seconds_since "$start")"

printf '%-58s %s\n' "build folder after .ci/run" "$(du -sh "$work/ci/build" | cut -f1)"
printf '%-58s %s\n' "the program, as built" "$(du -h "$work/ci/build/src/app/tarnova" | cut -f1)"

# Both builds compile every source alike, so a switch should only link. The
# first build of run.sh's kind also compiles the two resource files Qt builds
# apart for static libraries; after that, neither compiles anything.
switch_build() {
  local label=$1
  shift
  start=$(date +%s)
  (cd "$work/ci" && taskset -c "$cores" ./scripts/build.sh "$@" >"$work/switch.log" 2>&1) || {
    tail -n 30 "$work/switch.log" >&2; exit 1; }
  local compiled linked
  compiled=$(grep -c 'Building CXX object' "$work/switch.log" || true)
  linked=$(grep -c 'Linking' "$work/switch.log" || true)
  report "$label ($compiled compiled, $linked linked)" "$(seconds_since "$start")"
}
switch_build "switch to run.sh's build" --program
switch_build "switch back to test.sh's build"
switch_build "switch to run.sh's build again" --program

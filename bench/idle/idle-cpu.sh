#!/usr/bin/env bash
# The CPU share of an idle menu window: the app left on the menu, in a window
# on a virtual display, nobody touching it, the carousel sliding as usual.
#
#   bench/idle/idle-cpu.sh [SECONDS] [RUNS]      (default 60 s, 3 runs)
#
# BUILD_DIR (default build) names the build; ZENTORO_RENDERER is passed on.
# Each run starts its own server on a free port and a fresh profile, waits
# for the menu and 5 s more, then reads the app's user and system CPU time
# from /proc over SECONDS of wall time. Prints one line per run and the mean,
# as a percentage of one core.
set -euo pipefail

SECONDS_PER_RUN=${1:-60}
RUNS=${2:-3}
BUILD=${BUILD_DIR:-build}
APP=$BUILD/zentoro
SERVER=$BUILD/zentoro-server
for p in "$APP" "$SERVER"; do [[ -x $p ]] || { echo "idle-cpu: $p is not built" >&2; exit 1; }; done
command -v Xvfb > /dev/null || { echo "idle-cpu: Xvfb is not installed" >&2; exit 1; }

WORK=$(mktemp -d)
PIDS=()
cleanup() {
  for pid in "${PIDS[@]}"; do kill "$pid" 2> /dev/null || true; done
  wait 2> /dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

# A virtual display of its own, on a number the server picks.
Xvfb -displayfd 3 -screen 0 1024x1200x24 -nolisten tcp 3> "$WORK/display" 2> "$WORK/xvfb.log" &
PIDS+=($!)
for _ in $(seq 100); do [[ -s $WORK/display ]] && break; sleep 0.1; done
export DISPLAY=":$(cat "$WORK/display")"

# A server of its own on a free port.
"$SERVER" --port 0 > "$WORK/server.log" 2>&1 &
PIDS+=($!)
for _ in $(seq 100); do grep -q "listening on" "$WORK/server.log" && break; sleep 0.1; done
ADDRESS=$(sed -n 's/.*listening on \([0-9.]*:[0-9]*\).*/\1/p' "$WORK/server.log" | head -1)
[[ -n $ADDRESS ]] || { echo "idle-cpu: the server did not start" >&2; exit 1; }

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

total=0
for run in $(seq "$RUNS"); do
  profile=$WORK/profile$run
  # A player who has logged in already, so the app opens on the menu.
  printf 'advance 3\ntype UsernameInput Idle\nclick SubmitButton\nframes 2\nquit\n' |
    "$APP" --headless --control --clock manual --profile "$profile" --server "$ADDRESS" > /dev/null 2>&1
  log=$WORK/app$run.log
  "$APP" --profile "$profile" --server "$ADDRESS" --log-file "$log" > /dev/null 2>&1 &
  app=$!
  PIDS+=($app)
  for _ in $(seq 200); do grep -q "screen Menu loaded" "$log" 2> /dev/null && break; sleep 0.1; done
  grep -q "screen Menu loaded" "$log" || { echo "idle-cpu: the app did not reach the menu" >&2; exit 1; }
  sleep 5
  before=$(cpu_ticks "$app")
  start=$(date +%s.%N)
  sleep "$SECONDS_PER_RUN"
  after=$(cpu_ticks "$app")
  end=$(date +%s.%N)
  kill "$app"
  wait "$app" 2> /dev/null || true
  share=$(awk -v t=$((after - before)) -v hz="$ticks" -v s="$start" -v e="$end" \
    'BEGIN { printf "%.2f", 100 * t / hz / (e - s) }')
  renderer=$(sed -n 's/.*drawn by \([a-z0-9_]*\).*/\1/p' "$log" | head -1)
  echo "run $run: $share % of a core over ${SECONDS_PER_RUN} s (renderer ${renderer:-?})"
  total=$(awk -v a="$total" -v b="$share" 'BEGIN { print a + b }')
done
awk -v t="$total" -v n="$RUNS" 'BEGIN { printf "mean: %.2f %% of a core\n", t / n }'

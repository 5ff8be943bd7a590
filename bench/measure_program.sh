#!/usr/bin/env bash
# Whole-program figures of the built program with the built-in meter on a virtual display:
# CPU per wall second with the chart screen showing at 10 and 100 readings/s, CPU while idle and
# not connected, with four meters at 100 readings/s each and a ratio channel, time from start to
# the first frame, peak resident memory; and CPU per wall second
# of a headless run (no display, no bus) at 10 readings/s with its output read by a pipe.
# Usage: bench/measure_program.sh <path to korva-laserpower>
# Prints key=value lines; scripts/bench turns them into its table.
set -euo pipefail
program="$1"
settle="${KORVA_MEASURE_SETTLE:-7}"   # seconds: connect, subscribe, fill the chart
window="${KORVA_MEASURE_WINDOW:-10}"  # seconds measured
ticks=$(getconf CLK_TCK)

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
export QT_LOGGING_RULES="korva.*.info=false;korva.app.startup.info=true"

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# One run: the program's options after --simulate as arguments.
# Prints "<cpu %> <peak RSS MB> <first frame ms>".
run() {
  local log="$work/run.log"
  dbus-run-session -- xvfb-run -a -s "-screen 0 1280x800x24" \
    "$program" --simulate "$@" >"$log" 2>&1 &
  local launcher=$!
  local pid=""
  for _ in $(seq 100); do
    pid=$(pgrep -n -f "^$program --simulate" || true)
    [ -n "$pid" ] && break
    sleep 0.1
  done
  [ -n "$pid" ] || { echo "measure_program: the program did not start" >&2; cat "$log" >&2; exit 1; }
  sleep "$settle"
  local before after
  before=$(cpu_ticks "$pid")
  sleep "$window"
  after=$(cpu_ticks "$pid")
  local hwm
  hwm=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
  kill -TERM "$pid"
  wait "$launcher" 2>/dev/null || true
  local first
  first=$(sed -n 's/.*first frame painted after \([0-9]*\) ms.*/\1/p' "$log" | head -1)
  awk -v d=$((after - before)) -v t="$ticks" -v w="$window" -v h="$hwm" -v f="${first:-nan}" \
    'BEGIN { printf "%.2f %.1f %s\n", 100 * d / t / w, h / 1024, f }'
}

# A headless run: readings on standard output into a pipe, as a logger script reads them.
# Prints "<cpu %>".
run_headless() {
  local log="$work/headless.log"
  "$program" --headless --simulate --simulate-rate 10 2>"$log" | cat >/dev/null &
  local pid=""
  for _ in $(seq 100); do
    pid=$(pgrep -n -f "^$program --headless" || true)
    [ -n "$pid" ] && break
    sleep 0.1
  done
  [ -n "$pid" ] || { echo "measure_program: the headless run did not start" >&2; cat "$log" >&2; exit 1; }
  sleep "$settle"
  local before after
  before=$(cpu_ticks "$pid")
  sleep "$window"
  after=$(cpu_ticks "$pid")
  kill -TERM "$pid"
  wait 2>/dev/null || true
  awk -v d=$((after - before)) -v t="$ticks" -v w="$window" \
    'BEGIN { printf "%.2f\n", 100 * d / t / w }'
}

read -r idle_cpu idle_rss first_frame <<<"$(run)"
read -r cpu10 rss10 _ <<<"$(run --connect-on-start chart --simulate-rate 10)"
read -r cpu100 rss100 _ <<<"$(run --connect-on-start chart --simulate-rate 100)"
# Four meters at 100 readings/s each and their ratio channel, the chart screen showing.
read -r cpu4 rss4 _ <<<"$(run 4 --connect-on-start chart --simulate-rate 100 --derive ratio)"
peak=$(printf '%s\n' "$idle_rss" "$rss10" "$rss100" "$rss4" | sort -g | tail -1)

echo "headless10_cpu_percent=$(run_headless)"
echo "idle_cpu_percent=$idle_cpu"
echo "chart10_cpu_percent=$cpu10"
echo "chart100_cpu_percent=$cpu100"
echo "chart4x100_ratio_cpu_percent=$cpu4"
echo "first_frame_ms=$first_frame"
echo "peak_rss_mb=$peak"

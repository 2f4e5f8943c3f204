#!/usr/bin/env bash
# Window start-up: the time from launch to the end of the first present, for the game (its
# splash, and level 49 with --level 49) beside a bare SDL window (bench/startup/bare_window)
# opened with the same video driver and renderer flags. Each program is ended at its first
# present by a preloaded library (bench/startup/first_present.cpp), so nothing after the
# first frame is counted. Prints min and median in milliseconds over RUNS launches, and the
# game's extra time over the bare window.
#   bench/startup.sh [BUILD_DIR] [RUNS]
# SDL_VIDEODRIVER picks the driver (dummy unless set; for a real window server run it under
# xvfb-run with SDL_VIDEODRIVER=x11). SDL_AUDIODRIVER is dummy unless set, so that the
# game's audio device really opens.
set -euo pipefail
build="$(cd "${1:-build}" && pwd)" runs="${2:-20}"
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-dummy}" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
shim="$build/bench/libfirst_present.so" bare="$build/bench/bare_window" game="$build/desktop/corvalen"
for f in "$shim" "$bare" "$game"; do
  [ -e "$f" ] || { echo "startup.sh: $f is missing (build with the desktop backend and benchmarks)" >&2; exit 1; }
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# once COMMAND...: one launch; prints the milliseconds to its first present.
once() {
  rm -f "$work/at"
  local start=$EPOCHREALTIME
  FIRST_PRESENT_OUT="$work/at" LD_PRELOAD="$shim" "$@" >/dev/null 2>&1 || true
  [ -s "$work/at" ] || { echo "startup.sh: $* presented no frame" >&2; exit 1; }
  awk -v a="$start" -v b="$(cat "$work/at")" 'BEGIN { printf "%.2f", (b - a) * 1000 }'
}

# summary NAME FILE: "NAME MIN MEDIAN" of the times in FILE.
summary() {
  sort -n "$2" | awk -v name="$1" '{ t[NR] = $1 }
    END { printf "%s\t%.1f\t%.1f\n", name, t[1], (NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2) }'
}

echo "video driver $SDL_VIDEODRIVER, audio driver $SDL_AUDIODRIVER, $runs launches each (ms to the first present)"
# The three programs take turns, one launch each per round after a warm-up round, so that a
# change in the machine's load weighs on all three alike.
names=("bare SDL window" "game, splash" "game, level 49")
for ((i = -1; i < runs; i++)); do
  t0="$(once "$bare")"
  t1="$(once "$game" --store "$work/store.json")"
  t2="$(once "$game" --store "$work/store.json" --level 49)"
  ((i < 0)) || { echo "$t0" >>"$work/0"; echo "$t1" >>"$work/1"; echo "$t2" >>"$work/2"; }
done
for k in 0 1 2; do summary "${names[$k]}" "$work/$k"; done > "$work/table"
awk -F '\t' 'BEGIN { printf "%-18s %8s %8s %12s %12s\n", "", "min", "median", "extra min", "extra median" }
  NR == 1 { min = $2; med = $3 }
  { printf "%-18s %8.1f %8.1f %+12.1f %+12.1f\n", $1, $2, $3, $2 - min, $3 - med }' "$work/table"

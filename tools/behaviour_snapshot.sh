#!/usr/bin/env bash
# Writes the game's observable behaviour into one folder, so that two builds can be compared
# byte for byte (diff -r): the trace and dumps of every level played by a fixed script of taps
# across the board, and the summaries of seeded monkey runs.
#   tools/behaviour_snapshot.sh BUILD_DIR OUT_DIR [EMULATOR...]
# EMULATOR (for example "qemu-aarch64 -L /usr/aarch64-linux-gnu") runs the programs of a
# cross build.
set -euo pipefail
build="$1" out="$2"
shift 2
emu=("$@")
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# One script for every level: a dump when the board stands, then taps over a grid of the
# board area with a dump after every tenth, and a last dump.
script="$work/level.script"
{
  echo "at 1.5 dump"
  t=2 i=0
  for y in 880 800 720 640 560 480 400 320; do
    for x in 110 190 270 350 430 510 590 670; do
      echo "at $t tap $x $y"
      t=$(awk -v t="$t" 'BEGIN { printf "%.2f", t + 0.35 }')
      i=$((i + 1))
      ((i % 10)) || echo "at $t dump"
    done
  done
  echo "at $t dump"
  echo "at $(awk -v t="$t" 'BEGIN { print t + 0.5 }') quit"
} > "$script"

for n in $(seq 1 120); do
  rm -f "$work/store.json"*
  "${emu[@]}" "$build/desktop/corvalen" --headless --trace --seed 7 --level "$n" \
    --store "$work/store.json" --script "$script" > "$out/level-$n.trace" 2>&1
done
"${emu[@]}" "$build/tests/monkey" --seeds 1-12 --events 1500 > "$out/monkey.txt" 2>&1 || true

#!/usr/bin/env bash
# Writes screenshots of the game into one folder, so that the pixels two builds draw can be
# compared byte for byte (diff -r): every scenario script (with its "# args:") and levels 1,
# 20, 49 and 120 played by a fixed script of taps, with a shot every half second and after
# every eighth tap.
# Headless (the offscreen painter at 768 x 1024), and with --window through the desktop window
# on SDL's dummy video driver (its screenshots redraw the frame the window showed).
#   tools/shot_snapshot.sh BUILD_DIR OUT_DIR [--window]
# The simulated video's countdown follows the wall clock in the window, so shots taken while it
# runs may differ from run to run there.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "$1" && pwd)" out="$2" mode="${3:-}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
run=(--headless)
if [ "$mode" = "--window" ]; then
  run=()
  export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
fi

# with_shots NAME SCRIPT: the script with a shot every half second up to its last time, and
# one after every eighth tap.
with_shots() {
  awk -v dir="$out" -v name="$1" '
    $1 == "at" { t = $2 + 0; if (t > last) last = t }
    { lines[NR] = $0 }
    END {
      for (i = 1; i <= NR; i++) {
        print lines[i]
        split(lines[i], f, " ")
        if (f[1] == "at" && f[3] == "tap" && ++taps % 8 == 0) printf "at %s shot %s/%s-tap%03d.png\n", f[2], dir, name, taps
      }
      for (t = 0.5; t <= last; t += 0.5) printf "at %.1f shot %s/%s-%06.1f.png\n", t, dir, name, t
    }' "$2" | grep '^at ' | sort -s -k2,2g
}

for script in "$root"/tests/scenarios/*.script; do
  name="$(basename "$script" .script)"
  rm -f "$work/store.json"*
  with_shots "$name" "$script" > "$work/run.script"
  read -r -a args <<< "$(sed -n 's/^# args: //p' "$script" | head -1)"
  (cd "$root/tests/scenarios" && "$build/desktop/corvalen" "${run[@]}" "${args[@]}" --store "$work/store.json" \
    --script "$work/run.script" > /dev/null 2>&1) || echo "shot_snapshot: $name did not end cleanly" >&2
done

levels="$work/level.script"
{
  t=2
  for y in 880 720 560 400; do
    for x in 110 270 430 590; do
      echo "at $t tap $x $y"
      t=$(awk -v t="$t" 'BEGIN { printf "%.2f", t + 0.35 }')
    done
  done
  echo "at $(awk -v t="$t" 'BEGIN { print t + 1 }') quit"
} > "$levels"
for n in 1 20 49 120; do
  rm -f "$work/store.json"*
  with_shots "level-$n" "$levels" > "$work/run.script"
  "$build/desktop/corvalen" "${run[@]}" --seed 7 --level "$n" --store "$work/store.json" \
    --script "$work/run.script" > /dev/null 2>&1 || echo "shot_snapshot: level $n did not end cleanly" >&2
done
echo "$(find "$out" -name '*.png' | wc -l) shots in $out"

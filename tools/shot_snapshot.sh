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
# Fails (status 1) when a run did not end cleanly or the build wrote fewer shots than the
# scripts ask for (a shot at or after a script's quit is not asked for), so that two builds that
# wrote nothing never compare as equal.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "$1" && pwd)" out="$2" mode="${3:-}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
touch "$work/started"
run=(--headless)
asked=0 failed=0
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

# play DIR NAME ARGS...: runs the program in DIR on $work/run.script and counts the shots it
# asks for before its quit.
play() {
  local dir="$1" name="$2"
  shift 2
  asked=$((asked + $(awk '$3 == "quit" { exit } $3 == "shot" { n++ } END { print n + 0 }' "$work/run.script")))
  (cd "$dir" && "$build/desktop/corvalen" "${run[@]}" "$@" --script "$work/run.script" > /dev/null 2>&1) ||
    { echo "shot_snapshot: $name did not end cleanly" >&2; failed=1; }
}

for script in "$root"/tests/scenarios/*.script; do
  name="$(basename "$script" .script)"
  rm -f "$work/store.json"*
  with_shots "$name" "$script" > "$work/run.script"
  read -r -a args <<< "$(sed -n 's/^# args: //p' "$script" | head -1)"
  play "$root/tests/scenarios" "$name" "${args[@]}" --store "$work/store.json"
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
  play . "level $n" --seed 7 --level "$n" --store "$work/store.json"
done
# Only the shots of this run count, not those an earlier run left in the folder.
written="$(find "$out" -name '*.png' -newer "$work/started" | wc -l)"
echo "$written shots in $out"
if [ "$written" -lt "$asked" ]; then
  echo "shot_snapshot: the scripts ask for $asked shots, $written were written" >&2
  failed=1
fi
exit "$failed"

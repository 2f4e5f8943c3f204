#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz/ (apart from the normal gcc build), then runs each
# for a bounded time. Fails on any finding: a crash, a sanitizer report, a leak, a hang.
#   scripts/fuzz.sh [SECONDS] [TARGET...]    SECONDS per target (default 60); all targets by default
# Inputs that found something are kept in build-fuzz/findings/; docs/fuzzing.md says more.
source "$(dirname "$0")/common.sh"
seconds="${1:-60}"
shift $(($# > 0 ? 1 : 0))
targets=("$@")
((${#targets[@]})) || targets=(fuzz_store fuzz_script fuzz_particle_list fuzz_png)

PACKAGES+=(clang libclang-rt-14-dev)
install_packages
dir="$ROOT/build-fuzz"
build "$dir" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCORVALEN_FUZZ=ON -DCORVALEN_BENCH=OFF \
  -- --target "${targets[@]}"

# Seeds: the shipped particle lists, the scenario scripts, a few store files and pictures. The corpus
# folders keep what the runs add, so a later run starts from there.
seed() {
  local target="$1"
  shift
  mkdir -p "$dir/corpus/$target"
  for f in "$@"; do cp -n "$f" "$dir/corpus/$target/" 2>/dev/null || true; done
}
seed fuzz_store "$ROOT"/fuzz/seeds/store/*
seed fuzz_script "$ROOT"/tests/scenarios/*.script
seed fuzz_particle_list "$ROOT"/resources/*.plist
# The twenty smallest shipped pictures, each after a 0 byte (the target reads them as PNGs).
mkdir -p "$dir/corpus/fuzz_png"
for f in $(ls -S "$ROOT"/resources/*.png | tail -n 20); do
  [ -e "$dir/corpus/fuzz_png/$(basename "$f")" ] || { printf '\0'; cat "$f"; } > "$dir/corpus/fuzz_png/$(basename "$f")"
done

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
mkdir -p "$dir/findings"
failed=()
for t in "${targets[@]}"; do
  echo "== $t: $seconds s"
  if ! "$dir/fuzz/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$dir/findings/$t-" "$dir/corpus/$t" > "$dir/$t.log" 2>&1; then
    failed+=("$t")
    tail -n 60 "$dir/$t.log"
  else
    grep -E "^stat::(number_of_executed_units|new_units_added)" "$dir/$t.log" || true
  fi
done
if ((${#failed[@]})); then
  echo "fuzzing found faults in: ${failed[*]} (inputs in $dir/findings/, logs in $dir/*.log)"
  exit 1
fi
echo "fuzzing: no findings in ${targets[*]}"

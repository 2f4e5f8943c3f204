#!/usr/bin/env bash
# Installs what the build needs, builds, and runs every test.
#   scripts/test.sh              normal build in build/
#   scripts/test.sh --sanitize   AddressSanitizer + UndefinedBehaviorSanitizer build in build-asan/
#   scripts/test.sh --tsan       ThreadSanitizer build in build-tsan/, the tests that cross threads
#                                (the host bridge, the picture decoders, the simulated video's
#                                worker; not on X11, where Mesa's own locks are reported)
source "$(dirname "$0")/common.sh"
install_packages
dir="$ROOT/build" opts=(-DCORVALEN_WERROR=ON) select=()
case "${1:-}" in
  --sanitize) dir="$ROOT/build-asan" opts+=(-DCORVALEN_SANITIZE=ON -DCORVALEN_BENCH=OFF) ;;
  --tsan) dir="$ROOT/build-tsan" opts+=(-DCORVALEN_TSAN=ON -DCORVALEN_BENCH=OFF)
    select=(-R "android\.|[Tt]hread|PainterTest\.|HugePictures\." -E "x11") ;;
esac
build "$dir" "${opts[@]}"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}"
cd "$dir" && ctest --output-on-failure -j "$JOBS" "${select[@]}"

#!/usr/bin/env bash
# Installs what the build needs, builds, and runs every test.
#   scripts/test.sh              normal build in build/
#   scripts/test.sh --sanitize   AddressSanitizer + UndefinedBehaviorSanitizer build in build-asan/
source "$(dirname "$0")/common.sh"
install_packages
dir="$ROOT/build" opts=(-DCORVALEN_WERROR=ON)
if [ "${1:-}" = "--sanitize" ]; then
  dir="$ROOT/build-asan" opts+=(-DCORVALEN_SANITIZE=ON -DCORVALEN_BENCH=OFF)
fi
build "$dir" "${opts[@]}"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}"
cd "$dir" && ctest --output-on-failure -j "$JOBS"

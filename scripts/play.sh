#!/usr/bin/env bash
# Installs what the build needs, builds, and starts the game: in a window where a display
# exists, else a headless run that prints its trace. Extra arguments go to the game.
source "$(dirname "$0")/common.sh"
install_packages
build "$ROOT/build"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$ROOT/build/desktop/corvalen" "$@"
fi
echo "no display: running headless (see README for scripts and traces)"
exec "$ROOT/build/desktop/corvalen" --headless --trace "$@"

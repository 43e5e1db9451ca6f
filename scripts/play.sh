#!/usr/bin/env bash
# Sets up (missing Debian packages, Release build) and starts the game: in a window when a
# display is present, else the headless demo in a fresh temporary data folder, so the demo
# never touches the player's own progress. Extra arguments go to the game.
# The Release folder is the one test.sh uses too (see builds.sh); only the game is built here,
# so starting it stays quick.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/builds.sh"
bash "$root/scripts/setup.sh"
configure_build release
cmake --build "$root/build/release" --target citybus
game="$root/build/release/citybus"
if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
  exec "$game" "$@"
fi
demo="$(mktemp -d -t citybus-demo.XXXXXX)"
trap 'rm -rf "$demo"' EXIT
"$game" --headless --autoplay --data-dir "$demo" "$@"

#!/usr/bin/env bash
# Draws the game's icon anew: the garage's first bus, painted yellow through the saved paint
# keys as the paint shop would, in a --screenshot of the Garage scene under Xvfb, cut out and
# scaled by packaging/make_icon.py to packaging/icons/citybus-{64,128,256}.png. The build
# installs those files as they are; run this after a change to the bus or the garage, look at
# the pictures, and commit them.
#
# usage: scripts/make-icons.sh CITYBUS_EXE   (e.g. build/release/citybus)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if (($# != 1)) || [[ ! -x "$1" ]]; then
  echo "usage: scripts/make-icons.sh CITYBUS_EXE   (e.g. build/release/citybus)" >&2
  exit 2
fi
exe="$(realpath "$1")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The paint shop's keys for bus 0: a yellow body, the first-run palette marked as written.
"$exe" prefs set Default int 1 --data-dir "$work/data" >/dev/null
"$exe" prefs set 0RedMat float 0.95 --data-dir "$work/data" >/dev/null
"$exe" prefs set 0GreenMat float 0.72 --data-dir "$work/data" >/dev/null
"$exe" prefs set 0BlueMat float 0.08 --data-dir "$work/data" >/dev/null
xvfb-run -a -s "-screen 0 1280x720x24" "$exe" --screenshot "$work/garage.png" --scene Garage --after 8 \
  --seed 7 --data-dir "$work/data" >"$work/log" 2>&1 || { cat "$work/log" >&2; exit 1; }
# After 8 s the garage's orbit camera faces the bus's front; the square round it stays clear of
# the title, the stats panel, the paint button and the OWNED line.
mkdir -p "$root/packaging/icons" "$root/build"
for size in 64 128 256; do
  python3 "$root/packaging/make_icon.py" "$work/garage.png" 430 200 360 360 "$size" \
    "$root/packaging/icons/citybus-$size.png"
done
cp "$work/garage.png" "$root/build/icon-source.png"
echo "icons written to packaging/icons/ (the screenshot they are cut from: build/icon-source.png)"

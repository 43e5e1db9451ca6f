#!/usr/bin/env bash
# Every scene of the desktop game under Xvfb: `--screenshot` must exit 0 and write a PNG of
# the window's size that is not one flat colour. And a driver without OpenGL 3.3 must be
# refused with one line and exit 1. The scene list comes from the game itself
# (its unknown-scene message names every scene), so new scenes are covered as they land.
#
# usage: screenshot_test.sh CITYBUS_EXE OUT_DIR [SCENE...]
set -euo pipefail
exe=$1
out=$2
shift 2
width=1280
height=720
mkdir -p "$out"
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT

scenes=("$@")
if ((${#scenes[@]} == 0)); then
  listing=$("$exe" --headless --scene '?' --data-dir "$data" 2>&1 >/dev/null || true)
  names=$(sed -n "s/.*(scenes: \(.*\))$/\1/p" <<<"$listing")
  if [[ -z "$names" ]]; then
    echo "screenshot test: cannot read the scene list from: $listing" >&2
    exit 1
  fi
  IFS=', ' read -r -a scenes <<<"Splash, $names"
fi

failed=0
for scene in "${scenes[@]}"; do
  png="$out/$scene.png"
  rm -f "$png"
  args=(--screenshot "$png" --data-dir "$data/$scene" --seed 7)
  if [[ "$scene" == Splash ]]; then
    args+=(--after 1)  # the splash holds for 2 s before it loads the menu
  else
    args+=(--scene "$scene" --after 8)  # past the splash's 2 s and the biggest scene's load
  fi
  code=0
  xvfb-run -a -s "-screen 0 ${width}x${height}x24" "$exe" "${args[@]}" >"$out/$scene.log" 2>&1 || code=$?
  if ((code != 0)); then
    echo "FAIL $scene: citybus exited $code; log:" >&2
    cat "$out/$scene.log" >&2
    failed=1
    continue
  fi
  if ! python3 "$(dirname "$0")/png_check.py" "$png" "$width" "$height"; then
    echo "FAIL $scene: $png" >&2
    failed=1
    continue
  fi
  echo "ok $scene: $png"
done
# A driver that offers less than OpenGL 3.3 (Mesa made to claim 3.0): one clear line, exit 1,
# no picture.
png="$out/old-driver.png"
rm -f "$png"
set +e
MESA_GL_VERSION_OVERRIDE=3.0 xvfb-run -a -s "-screen 0 ${width}x${height}x24" "$exe" --screenshot "$png" \
  --data-dir "$data/old-driver" >"$out/old-driver.log" 2>&1
code=$?
set -e
if [[ $code -ne 1 ]] || ! grep -q "^citybus: .*cannot give OpenGL 3.3" "$out/old-driver.log" || [[ -e "$png" ]]; then
  echo "FAIL old driver: exit $code, want 1 and one line about OpenGL 3.3; log:" >&2
  cat "$out/old-driver.log" >&2
  failed=1
else
  echo "ok old driver: $(grep '^citybus:' "$out/old-driver.log")"
fi
exit $failed

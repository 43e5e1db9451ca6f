#!/usr/bin/env bash
# Every scene of the desktop game under Xvfb: `--screenshot` must exit 0 and write a PNG of
# the window's size that is not one flat colour. And a driver without OpenGL 3.3 must be
# refused with one line and exit 1. The scene list comes from the game itself
# (its unknown-scene message names every scene), so new scenes are covered as they land.
#
# With --sizes: the menus, the garage and a mission on screens of 800 x 600, 1920 x 1080 and
# 2560 x 1080 instead. Each picture must have the screen's size (the window opens fitted to
# the display, or as the store says: full screen at 800 x 600, as a window of the screen's
# size at 2560 x 1080), and the widgets anchored to the corners and edges must hold them (the
# game logs where it laid each out when it takes the picture; png_check.py reads that).
#
# usage: screenshot_test.sh CITYBUS_EXE OUT_DIR [SCENE...]
#        screenshot_test.sh CITYBUS_EXE OUT_DIR --sizes
set -euo pipefail
exe=$1
out=$2
shift 2
if [[ "${1:-}" == --sizes ]]; then
  mkdir -p "$out"
  data=$(mktemp -d)
  trap 'rm -rf "$data"' EXIT
  check=$(dirname "$0")/png_check.py
  # NAME=ANCHOR of the widgets each screen keeps in its corners and at its edges: the outermost
  # of each corner (the brake pedal and the right-turn button sit further in, beside them).
  declare -A corners=(
    [MainMenu]="BalancePanel=top_right Title=top PrivacyPolicyButton=bottom SettingsPanel=left"
    [Garage]="BackButton=top_left BalancePanel=top_right StatsPanel=top_left RightBtn=right WatchVideoButton=bottom_left selectbtn=bottom"
    [LevelSelection]="BackButton=top_left NextLevelsButton=right PlayButton=bottom"
    [Gameplay]="PauseButton=top_right Compass=top_right KillBox=top_left Minimap=top_left GasPedal=bottom_right LeftButton=bottom_left DriveBox=bottom"
  )
  # One screen size: every scene, its lines on stdout, a non-zero exit when one failed.
  shoot_size() {
    local size=$1 width=${1%x*} height=${1#*x} scene name dir png code after failed=0
    for scene in MainMenu Garage LevelSelection Gameplay; do
      name="$scene-$size"
      dir="$data/$name"
      mkdir -p "$dir"
      # The policy accepted, as a returning player has it: the menu itself shows, not its dialog.
      "$exe" --data-dir "$dir" prefs set PrivacyPolicy int 1 >/dev/null
      case $size in
        800x600) "$exe" --data-dir "$dir" prefs set WindowFullscreen int 1 >/dev/null ;;
        2560x1080)
          "$exe" --data-dir "$dir" prefs set WindowWidth int "$width" >/dev/null
          "$exe" --data-dir "$dir" prefs set WindowHeight int "$height" >/dev/null
          ;;
      esac
      after=4
      [[ $scene == Gameplay ]] && after=8  # the city's load
      png="$out/$name.png"
      rm -f "$png"
      code=0
      xvfb-run -a -s "-screen 0 ${width}x${height}x24" "$exe" --screenshot "$png" --data-dir "$dir" --seed 7 \
        --scene "$scene" --after "$after" >"$out/$name.log" 2>&1 || code=$?
      if ((code != 0)); then
        echo "FAIL $name: citybus exited $code; log:"
        cat "$out/$name.log"
        failed=1
        continue
      fi
      local args=() c
      for c in ${corners[$scene]}; do args+=(--corner "${c//_/ }"); done
      if ! python3 "$check" "$png" "$width" "$height" --layout "$out/$name.log" "${args[@]}"; then
        echo "FAIL $name: $png; the window: $(grep -m1 'window: opens' "$out/$name.log")"
        failed=1
        continue
      fi
      echo "ok $name: $png"
    done
    return $failed
  }
  # The three sizes side by side (xvfb-run -a finds each a free display).
  pids=()
  for size in 800x600 1920x1080 2560x1080; do
    shoot_size "$size" >"$out/sizes-$size.txt" 2>&1 &
    pids+=($!)
  done
  failed=0
  for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
  cat "$out"/sizes-*.txt
  exit $failed
fi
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

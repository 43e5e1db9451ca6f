#!/usr/bin/env bash
# Takes the README's screenshots anew into docs/screenshots/ (or OUT_DIR): every menu, the
# garage, a mission on the road, its boarding zone and cut scene, the completion panel and
# the more-apps page, at the best quality, under Xvfb. The mission shots are the game
# playing itself (--autoplay), at fixed frame times, so each run shows the same moments.
# Look at every picture after a run: a moved camera or a new panel may need another moment.
#
# usage: docs_screenshots.sh CITYBUS_EXE [OUT_DIR]
set -euo pipefail
exe=$1
out=${2:-$(dirname "$0")/../../docs/screenshots}
mkdir -p "$out"
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT

shot() {
  local name=$1 code=0
  shift
  xvfb-run -a -s "-screen 0 1280x720x24" "$exe" --screenshot "$out/$name.png" --quality 5 --seed 7 \
    --data-dir "$data/$name" "$@" >"$data/$name.log" 2>&1 || code=$?
  if ((code != 0)); then
    echo "FAIL $name: citybus exited $code; log:" >&2
    cat "$data/$name.log" >&2
    exit 1
  fi
  echo "ok $name"
}

shot splash --after 1
shot loading --scene MainMenu --press PrivacyPolicyAccept --press PlayButton --after 5
shot main-menu --scene MainMenu --press PrivacyPolicyAccept --after 4
shot more-apps --scene MainMenu --press PrivacyPolicyAccept --press MoreAppsButton --after 6
shot garage --scene Garage --after 5
shot mission-map --scene LevelSelection --after 4
shot gallery --scene Gallery --after 4
shot mission-road --autoplay --after 22
shot boarding-zone --autoplay --after 28
shot boarding-cut-scene --autoplay --after 30.3
shot mission-complete --autoplay --after 57.6

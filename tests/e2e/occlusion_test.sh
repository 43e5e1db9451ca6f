#!/usr/bin/env bash
# What stands behind the buildings is not drawn, and the picture must not show it: a mission
# at the default graphics level, parked at the depot and later driven by the autopilot, is
# captured as it is drawn and again with CITYBUS_DRAW_HIDDEN=1 (everything drawn). The two
# pictures must be the same to the last pixel, and must not be one flat colour. So that the
# comparison means something, the culled run's frame line must show that its street view left
# something out, and the run that draws everything that it left nothing out.
#
# usage: occlusion_test.sh CITYBUS_EXE OUT_DIR
set -euo pipefail
exe=$1
out=$2
mkdir -p "$out"
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
here=$(dirname "$0")
failed=0
shoot() {  # NAME MODE ARGS...
  local name=$1 mode=$2
  shift 2
  local dir="$data/$name-$mode" png="$out/$name-$mode.png" code=0
  mkdir -p "$dir"
  "$exe" --data-dir "$dir" prefs set PrivacyPolicy int 1 >/dev/null
  rm -f "$png"
  if [[ $mode == all ]]; then
    CITYBUS_DRAW_HIDDEN=1 xvfb-run -a -s "-screen 0 1280x720x24" "$exe" --screenshot "$png" --data-dir "$dir" \
      --seed 3 --quality 3 "$@" >"$out/$name-$mode.log" 2>&1 || code=$?
  else
    env -u CITYBUS_DRAW_HIDDEN xvfb-run -a -s "-screen 0 1280x720x24" "$exe" --screenshot "$png" --data-dir "$dir" \
      --seed 3 --quality 3 "$@" >"$out/$name-$mode.log" 2>&1 || code=$?
  fi
  if ((code != 0)); then
    echo "FAIL $name ($mode): citybus exited $code; log:"
    cat "$out/$name-$mode.log"
    return 1
  fi
  python3 "$here/png_check.py" "$png" 1280 720
  # The mission's frame line: "..., N objects and M triangles a frame hidden behind buildings".
  local line hidden
  line=$(grep -m1 "render: Gameplay: .* a frame hidden behind buildings" "$out/$name-$mode.log" || true)
  if [[ -z $line ]]; then
    echo "FAIL $name ($mode): no frame line of the mission in $out/$name-$mode.log"
    return 1
  fi
  hidden=$(sed -E 's/.*, ([0-9.]+) objects and [0-9.]+ triangles a frame hidden behind buildings.*/\1/' <<<"$line")
  if [[ $mode == culled ]] && ! awk -v n="$hidden" 'BEGIN { exit !(n > 0) }'; then
    echo "FAIL $name ($mode): culling left nothing out of a street view: $line"
    return 1
  fi
  if [[ $mode == all ]] && ! awk -v n="$hidden" 'BEGIN { exit !(n == 0) }'; then
    echo "FAIL $name ($mode): CITYBUS_DRAW_HIDDEN=1 still left things out: $line"
    return 1
  fi
  echo "$name ($mode): $hidden objects a frame hidden"
}
for shot in "parked:--scene Gameplay --after 10" "driving:--autoplay --after 32"; do
  name=${shot%%:*}
  read -r -a args <<<"${shot#*:}"
  if ! shoot "$name" culled "${args[@]}" || ! shoot "$name" all "${args[@]}"; then
    failed=1
    continue
  fi
  if python3 - "$here" "$out/$name-culled.png" "$out/$name-all.png" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
from png_check import read_png
a, b = read_png(sys.argv[2]), read_png(sys.argv[3])
differ = sum(1 for ra, rb in zip(a[3], b[3]) for i in range(0, len(ra), a[2]) if ra[i:i + 3] != rb[i:i + 3])
if a[:3] != b[:3] or differ:
    print(f"the pictures differ: {a[:3]} and {b[:3]}, {differ} pixels")
    sys.exit(1)
PY
  then
    echo "ok $name: the same picture with and without what the buildings hide"
  else
    echo "FAIL $name: $out/$name-culled.png against $out/$name-all.png"
    failed=1
  fi
done
exit $failed

#!/usr/bin/env bash
# One autoplay of all fifteen missions from a fresh save, as a real process: with the analogue
# hands or a keyboard's, for one seed; with RESUME_AFTER, it first plays that many missions,
# exits, and a second run goes on from the saved progress to the fifteenth. With TRAFFIC=1 in
# the environment the streets have their traffic ("Traffic" 1 in the fresh save).
#
# usage: [TRAFFIC=1] autoplay_seed_test.sh CITYBUS_EXE analogue|keyboard SEED [RESUME_AFTER]
set -euo pipefail
exe=$1
hands=$2
seed=$3
resume=${4:-}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT

fail() { echo "autoplay ($hands, seed $seed${resume:+, resumed after $resume}${TRAFFIC:+, traffic}): $*" >&2; exit 1; }
if [[ "${TRAFFIC:-}" == 1 ]]; then
  "$exe" prefs set Traffic int 1 --data-dir "$data" >/dev/null || fail "could not switch the traffic on"
fi
flags=(--headless --autoplay --seed "$seed" --data-dir "$data")
[[ "$hands" == keyboard ]] && flags+=(--keyboard)
[[ "$hands" == keyboard || "$hands" == analogue ]] || fail "hands must be analogue or keyboard, not '$hands'"

# Plays K missions; checks the run's last line says all K were completed.
play() {
  local k=$1 log="$data/run$2.log" code=0
  "$exe" "${flags[@]}" --missions "$k" >"$log" 2>&1 || code=$?
  if ((code != 0)); then
    tail -5 "$log" >&2
    fail "the run of $k missions exited $code"
  fi
  grep -q "^autoplay: completed $k of $k missions" "$log" || fail "the run of $k missions did not complete them all"
  grep '^autoplay: completed' "$log"
}

if [[ -n "$resume" ]]; then
  play "$resume" 1
  play $((15 - resume)) 2
else
  play 15 1
fi
unlocked=$("$exe" prefs get UnlockedMission --data-dir "$data")
[[ "$unlocked" == 14 ]] || fail "UnlockedMission is '$unlocked' after fifteen missions"

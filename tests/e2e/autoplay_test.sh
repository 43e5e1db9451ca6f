#!/usr/bin/env bash
# The game plays all fifteen missions by itself from a fresh save, as a real process, going
# back to the garage after each one and buying the next bus as soon as it can; the save
# afterwards holds what fifteen completions earn less what the buses cost, and the run logs no
# error line. Then, from that save, one more run replays the newest mission, 14.
#
# usage: autoplay_test.sh CITYBUS_EXE
set -euo pipefail
exe=$1
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT

fail() { echo "autoplay test: $*" >&2; exit 1; }
# Runs the game with the given arguments, its output into $log; on a failure shows the end
# of the log and fails with the game's own exit code.
run_game() {
  local what=$1 code=0
  shift
  "$exe" "$@" >"$log" 2>&1 || code=$?
  if ((code != 0)); then
    tail -20 "$log" >&2
    fail "$what exited $code"
  fi
}
expect_key() {
  local got code=0
  got=$("$exe" prefs get "$1" --data-dir "$data") || code=$?
  ((code == 0)) || fail "after $3, 'prefs get $1' exited $code"
  [[ "$got" == "$2" ]] || fail "after $3, $1 is '$got', expected '$2'"
}

log="$data/run1.log"
run_game "the run of 15 missions" --headless --autoplay --seed 1 --data-dir "$data"
# No completion line at all is reported below as an unexpected (empty) last line.
last=$(grep '^autoplay: completed' "$log" | tail -1) || true
[[ "$last" =~ ^autoplay:\ completed\ 15\ of\ 15\ missions\ in\ [0-9]+\ game\ seconds\ \([0-9.]+\ wall\ seconds\)\;\ spent\ ([0-9]+)\ XP\ on\ buses,\ ([0-9]+)\ XP\ left$ ]] ||
  fail "unexpected last line: '$last'"
spent=${BASH_REMATCH[1]}
left=${BASH_REMATCH[2]}
((spent > 0)) || fail "no bus was bought"
((left == 4500 - spent)) || fail "$left XP left after spending $spent"
[[ $(grep -c '^autoplay: bought ' "$log") -ge 1 ]] || fail "no purchase line"
for m in $(seq 0 14); do
  grep -q "^autoplay: mission $m start" "$log" || fail "mission $m never started"
  grep -q "^autoplay: mission $m completed" "$log" || fail "mission $m never completed"
done
[[ $(grep -c ' boarded$' "$log") -ge 60 ]] || fail "fewer than 60 passengers boarded"
if grep -q '^error:' "$log"; then
  grep '^error:' "$log" | head -5 >&2
  fail "the run logged error lines"
fi
expect_key UnlockedMission 14 "fifteen missions"
expect_key Earning $((4500 - spent)) "fifteen missions"
echo "$last"

log="$data/run2.log"
run_game "the replay" --headless --autoplay --missions 1 --seed 2 --data-dir "$data"
grep -q '^autoplay: mission 14 start' "$log" || fail "the replay did not play mission 14"
grep -q '^autoplay: completed 1 of 1 missions' "$log" || fail "the replay did not complete"
expect_key UnlockedMission 14 "the replay"
expect_key Earning $((4500 - spent + 300)) "the replay"
expect_key SelectedLevel 14 "the replay"
echo "replay of mission 14: ok"

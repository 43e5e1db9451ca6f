#!/usr/bin/env bash
# The game plays all fifteen missions by itself from a fresh save, as a real process, going
# back to the garage after each one and buying the next bus as soon as it can; the save
# afterwards holds what fifteen completions earn less what the buses cost. Then, from that
# save, one more run replays the newest mission, 14.
#
# usage: autoplay_test.sh CITYBUS_EXE
set -euo pipefail
exe=$1
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT

fail() { echo "autoplay test: $*" >&2; exit 1; }
expect_key() {
  local got
  got=$("$exe" prefs get "$1" --data-dir "$data")
  [[ "$got" == "$2" ]] || fail "after $3, $1 is '$got', expected '$2'"
}

log="$data/run1.log"
"$exe" --headless --autoplay --seed 1 --data-dir "$data" >"$log" 2>&1 || { tail -20 "$log" >&2; fail "the run of 15 missions exited $?"; }
last=$(grep '^autoplay: completed' "$log" | tail -1)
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
expect_key UnlockedMission 14 "fifteen missions"
expect_key Earning $((4500 - spent)) "fifteen missions"
echo "$last"

log="$data/run2.log"
"$exe" --headless --autoplay --missions 1 --seed 2 --data-dir "$data" >"$log" 2>&1 || { tail -20 "$log" >&2; fail "the replay exited $?"; }
grep -q '^autoplay: mission 14 start' "$log" || fail "the replay did not play mission 14"
grep -q '^autoplay: completed 1 of 1 missions' "$log" || fail "the replay did not complete"
expect_key UnlockedMission 14 "the replay"
expect_key Earning $((4500 - spent + 300)) "the replay"
expect_key SelectedLevel 14 "the replay"
echo "replay of mission 14: ok"

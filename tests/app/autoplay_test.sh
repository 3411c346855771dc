#!/usr/bin/env bash
# autoplay_test.sh <zidi-runner>: two autoplay runs with one seed give the same
# summary (wall time aside), and replaying the first run's recorded input
# without the bot gives it again.
set -uo pipefail
runner=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
levels=2

play() {  # play NAME ARGS...: a fresh data folder, the summary in NAME.json
  local name=$1
  shift
  "$runner" --headless --levels "$levels" --seed 7 --data-dir "$work/$name" --log-level error \
    --summary "$work/$name.json" "$@" >"$work/$name.log" 2>&1
}
# The summary without its wall time.
stable() { sed -E 's/"wallSeconds":[0-9.eE+-]+//' "$work/$1.json"; }

play first --autoplay --record-input "$work/input.jsonl" || { echo "FAIL: first run"; tail "$work/first.log"; exit 1; }
play second --autoplay || { echo "FAIL: second run"; exit 1; }
play replay --input-script "$work/input.jsonl" || { echo "FAIL: replay run"; exit 1; }

status=0
grep -q "\"levels\":$levels" "$work/first.json" || { echo "FAIL: not $levels levels finished"; status=1; }
[[ "$(stable first)" == "$(stable second)" ]] || { echo "FAIL: same seed, different summaries"; status=1; }
[[ "$(stable first)" == "$(stable replay)" ]] || { echo "FAIL: the replay differs"; status=1; }
if [[ $status -ne 0 ]]; then
  for f in first second replay; do echo "== $f"; cat "$work/$f.json"; echo; done
fi
[[ $status -eq 0 ]] && echo "autoplay is deterministic and replays"
exit $status

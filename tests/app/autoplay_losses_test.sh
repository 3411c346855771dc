#!/usr/bin/env bash
# autoplay_losses_test.sh <zidi-runner>: the bot plays ten levels of seed 3;
# every level finishes, and at least one is lost to a leaping follower or a
# police bullet.
set -uo pipefail
runner=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
levels=10

"$runner" --headless --autoplay --levels "$levels" --seed 3 --data-dir "$work/data" \
  --log-level error --summary "$work/summary.json" >"$work/run.log" 2>&1 ||
  { echo "FAIL: the run did not end cleanly"; tail "$work/run.log"; exit 1; }

# One finished level a line: "<scene> <result> <cause>".
finished=$(python3 - "$work/summary.json" <<'PY'
import json, sys
summary = json.load(open(sys.argv[1]))
for level in summary["levels"]:
    print(level["scene"], level["result"], level["cause"])
PY
) || { echo "FAIL: unreadable summary"; cat "$work/summary.json"; exit 1; }

status=0
count=$(grep -c . <<<"$finished")
[[ $count -eq $levels ]] || { echo "FAIL: $count of $levels levels finished"; status=1; }
grep -q "\"levels\":$levels" "$work/summary.json" || { echo "FAIL: the totals do not count $levels levels"; status=1; }
grep -Eq " Fail (Leap|Bullet)$" <<<"$finished" || { echo "FAIL: no level lost to a leap or a bullet"; status=1; }
echo "$finished"
[[ $status -eq 0 ]] && echo "leaps and bullets cost levels, and every level finished"
exit $status

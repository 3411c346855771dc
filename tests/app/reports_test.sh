#!/usr/bin/env bash
# reports_test.sh <zidi-runner> <content>: 14 autoplayed levels with seeds 1
# and 2 write a Complete or Fail line for the level of the Start line before
# it, as many of each as the summary counts; then, with Level2.scene taken
# from a copy of the content, a headless run ends non-zero naming the scene.
set -uo pipefail
runner=$1
content=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
levels=14
status=0

for seed in 1 2; do
  "$runner" --headless --autoplay --levels "$levels" --seed "$seed" --data-dir "$work/seed$seed" \
    --log-level error --summary "$work/seed$seed.json" >"$work/seed$seed.log" 2>&1 ||
    { echo "FAIL: seed $seed run"; tail "$work/seed$seed.log"; exit 1; }
  python3 - "$work/seed$seed/analytics.jsonl" "$work/seed$seed.json" "$seed" <<'PY' || status=1
import json, sys
events = [json.loads(line) for line in open(sys.argv[1])]
totals = json.load(open(sys.argv[2]))["totals"]
seed = sys.argv[3]
started, finished, wrong = None, {"Complete": 0, "Fail": 0}, []
for event in events:
    level = event["progression"][0]
    if event["status"] == "Start":
        started = level
        continue
    finished[event["status"]] += 1
    if level != started:
        wrong.append(f"{event['status']} {level} after Start {started}")
counts_match = (finished["Complete"], finished["Fail"]) == (totals["successes"], totals["fails"])
if wrong:
    print(f"FAIL: seed {seed}: " + "; ".join(wrong))
if not counts_match:
    print(f"FAIL: seed {seed}: {finished} reported, the summary counts {totals}")
sys.exit(0 if counts_match and not wrong else 1)
PY
done

cp -r "$content" "$work/content"
rm "$work/content/Assets/GameMain/Scenes/Level/Level2.scene"
"$runner" --headless --autoplay --levels 5 --seed 1 --max-seconds 600 --content "$work/content" \
  --data-dir "$work/gone" >"$work/gone.log" 2>&1
code=$?
[[ $code -ne 0 ]] || { echo "FAIL: a run without Level2.scene ended with exit code 0"; status=1; }
grep -q "Giving up on 'Assets/GameMain/Scenes/Level/Level2.scene'" "$work/gone.log" ||
  { echo "FAIL: no error line names the scene"; tail "$work/gone.log"; status=1; }

[[ $status -eq 0 ]] && echo "reports name the level played; a missing scene ends the run naming it"
exit $status

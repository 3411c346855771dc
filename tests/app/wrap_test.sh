#!/usr/bin/env bash
# wrap_test.sh <zidi-runner> <content>: a run started at level 29 of the thirty-row
# level table plays 29, 30 and then 31, the first row again, in the next
# theme: the summary, the trace and the stored record all follow the wrap.
set -uo pipefail
runner=$1
content=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$runner" --headless --autoplay --start-level 29 --levels 3 --seed 1 --content "$content" \
  --data-dir "$work/data" --log-level error --summary "$work/summary.json" \
  --trace "$work/trace.jsonl" >"$work/run.log" 2>&1 ||
  { echo "FAIL: the run did not end cleanly"; tail "$work/run.log"; exit 1; }

python3 - "$work" <<'PY'
import json, sys
work = sys.argv[1]
levels = json.load(open(work + "/summary.json"))["levels"]
played = [(l["uiLevelId"], l["logicLevelId"], l["scene"], l["result"]) for l in levels]
print("played:", played)
problems = []
wins = [p for p in played if p[3] == "Success"]
if [w[0] for w in wins] != [29, 30, 31][:len(wins)] or len(wins) < 3:
    problems.append("the bot of seed 1 should win levels 29, 30 and 31 in a row")
for ui, logic, scene, _ in played:
    expected = (ui - 1) % 30
    if logic != expected:
        problems.append(f"level {ui} played row {logic}, not {expected}")
    number = int(scene.replace("Level", "")) % 1000
    if number != expected + 1:
        problems.append(f"level {ui} played {scene}")
trace = [json.loads(line) for line in open(work + "/trace.jsonl")]
seen = {}
for line in trace:
    seen.setdefault(line.get("uiLevelId"), set()).add(line.get("scene"))
for ui, _, scene, _ in played:
    if scene not in seen.get(ui, set()):
        problems.append(f"the trace has no step of level {ui} in {scene}")
settings = json.load(open(work + "/data/settings.json"))
record = json.loads(settings["Setting.UserData"])
if record["UILevelId"] != 32 or record["LogicLevelId"] != 1:
    problems.append(f"the stored record after three wins is {record}")
if record["SceneTheme"] == 1:
    problems.append("level 31 begins a new theme (levels 26 to 30 show theme 1)")
for problem in problems:
    print("FAIL:", problem)
sys.exit(1 if problems else 0)
PY

#!/usr/bin/env bash
# wrap_test.sh <zidi-runner> <content>: a run started at level 29 of the thirty-row
# level table plays 29, 30 and then 31, the first row again, in the next
# theme: the summary, the trace and the stored record all follow the wrap.
# A lost level is played again, so the run finishes up to eight levels.
set -uo pipefail
runner=$1
content=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$runner" --headless --autoplay --start-level 29 --levels 8 --seed 1 --content "$content" \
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
# Each level follows a win of the one before it and repeats a loss.
expected_level = 29
for ui, logic, scene, result in played:
    if ui != expected_level:
        problems.append(f"level {ui} was played where level {expected_level} was due")
    expected_row = (ui - 1) % 30
    if logic != expected_row:
        problems.append(f"level {ui} played row {logic}, not {expected_row}")
    if int(scene.replace("Level", "")) % 1000 != expected_row + 1:
        problems.append(f"level {ui} played {scene}")
    expected_level = ui + 1 if result == "Success" else ui
if not any(ui == 31 for ui, _, _, _ in played):
    problems.append("the run never reached level 31")
trace = [json.loads(line) for line in open(work + "/trace.jsonl")]
seen = {}
for line in trace:
    seen.setdefault(line.get("uiLevelId"), set()).add(line.get("scene"))
for ui, _, scene, _ in played:
    if scene not in seen.get(ui, set()):
        problems.append(f"the trace has no step of level {ui} in {scene}")
settings = json.load(open(work + "/data/settings.json"))
record = json.loads(settings["Setting.UserData"])
if record["UILevelId"] != expected_level or record["LogicLevelId"] != (expected_level - 1) % 30:
    problems.append(f"the stored record {record} is not that of level {expected_level}")
if expected_level > 30 and record["SceneTheme"] == 1:
    problems.append("level 31 begins a new theme (levels 26 to 30 show theme 1)")
for problem in problems:
    print("FAIL:", problem)
sys.exit(1 if problems else 0)
PY

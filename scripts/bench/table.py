#!/usr/bin/env python3
"""Prints one table of every benchmark figure: Google Benchmark's JSON output
of zidi_bench and the rows of game_figures.py, with goals, whether each goal
is met, and the growth factor of the suites measured at 100, 1,000 and 10,000
objects.

Usage: table.py BENCH.json GAME.json [--markdown]
"""

import json
import re
import sys

# Goals in the unit the row is printed in.
GOALS = {
    "BM_NpcPhysicsStep/1000/manual_time": ("<", 1.0, "ms"),
    "BM_NpcPhysicsStep/10000/manual_time": ("<", 10.0, "ms"),
    "BM_PhysicsStep/1000": ("<", 0.5, "ms"),
    "BM_PhysicsStep/10000": ("<", 5.0, "ms"),
    "BM_UILayoutAndRaycastFourForms": ("<", 0.2, "ms"),
    "BM_NpcMachineStep/1000": ("<", 1.0, "ms"),
    "BM_NpcMachineStep/10000": ("<", 10.0, "ms"),
    "BM_LevelLoad/Level5": ("<", 15.0, "ms"),
    "BM_LevelLoad/Level10": ("<", 15.0, "ms"),
}
# Suites whose cost against size is of interest.
GROWTH = ("BM_PhysicsStep", "BM_NpcPhysicsStep", "BM_NpcStep", "BM_NpcMachineStep",
          "BM_FsmUpdate", "BM_FormationSlots")
TO_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}


def bench_rows(path):
    with open(path, encoding="utf-8") as f:
        report = json.load(f)
    rows, times = [], {}
    for b in report.get("benchmarks", []):
        if b.get("run_type") == "aggregate":
            continue
        name = b["name"]
        if b.get("error_occurred"):
            rows.append({"name": name, "figure": "error", "unit": "",
                         "goal": "", "note": b.get("error_message", "")})
            continue
        ms = b["real_time"] * TO_MS[b.get("time_unit", "ns")]
        times[name] = ms
        figure, unit = (round(ms, 3), "ms") if ms >= 0.1 else (round(ms * 1000, 2), "us")
        counters = [f"{key} {format_counter(b[key])}" for key in
                    ("items_per_second", "tweens/follower", "contacts/step", "objects")
                    if key in b]
        if "bytes_per_second" in b:
            counters.append(f"{b['bytes_per_second'] / 1e6:.0f} MB/s")
        note = ", ".join(counters)
        rows.append({"name": name, "figure": figure, "unit": unit, "goal": goal_text(name, ms),
                     "note": note})
    return rows, times


def format_counter(value):
    if value >= 1e6:
        return f"{value / 1e6:.2f}M/s"
    return f"{value:g}"


def goal_text(name, ms):
    if name not in GOALS:
        return ""
    op, limit, unit = GOALS[name]
    met = ms < limit
    return f"{op} {limit:g} {unit} ({'met' if met else 'missed'})"


def growth_rows(times):
    rows = []
    for family in GROWTH:
        sizes = sorted((int(m.group(1)), t) for name, t in times.items()
                       if (m := re.fullmatch(re.escape(family) + r"/(\d+)(?:/manual_time)?", name)))
        for (small, t_small), (large, t_large) in zip(sizes, sizes[1:]):
            factor = t_large / t_small if t_small > 0 else float("inf")
            rows.append({"name": f"{family} growth {small} -> {large}",
                         "figure": round(factor, 1), "unit": f"x (size x{large // small})",
                         "goal": "", "note": "linear would be the size factor"})
    return rows


def print_plain(rows):
    headers = ("name", "figure", "unit", "goal", "note")
    cells = [[str(r.get(h, "")) for h in headers] for r in rows]
    widths = [max(len(h), *(len(c[i]) for c in cells)) for i, h in enumerate(headers)]
    line = "  ".join(h.ljust(w) for h, w in zip(headers, widths))
    print(line)
    print("-" * len(line))
    for c in cells:
        print("  ".join(v.ljust(w) for v, w in zip(c, widths)).rstrip())


def print_markdown(rows):
    print("| name | figure | unit | goal | note |")
    print("|---|---:|---|---|---|")
    for r in rows:
        print("| " + " | ".join(str(r.get(h, "")) for h in
                                ("name", "figure", "unit", "goal", "note")) + " |")


def main():
    args = [a for a in sys.argv[1:] if a != "--markdown"]
    if len(args) != 2:
        sys.exit(__doc__)
    rows, times = bench_rows(args[0])
    with open(args[1], encoding="utf-8") as f:
        game = json.load(f)
    everything = game + rows + growth_rows(times)
    (print_markdown if "--markdown" in sys.argv else print_plain)(everything)


if __name__ == "__main__":
    main()

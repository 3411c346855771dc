#!/usr/bin/env python3
"""Prints one table of every benchmark figure with the columns figure, game,
floor, ratio and goal (and a note): first the figures the game is held
against a floor with (the rows of game_figures.py, and the physics and NPC
ratios read from Google Benchmark's JSON output of zidi_bench), then every
suite's timing and the growth of the suites measured at 100, 1,000 and
10,000 objects against linear growth.

The suite figures are found by benchmark name, so that a suite can change
how it measures without this script:
  physics     BM_PhysicsStepVsBullet/10000: the game's step, and Bullet used
              directly on the same scene in its counter "bullet_us"
  crowds      BM_NpcPhysicsStep/1000 and /10000: the growth of the step
  crowd frame BM_NpcStep/10000: the whole frame at 10,000 followers

Usage: table.py BENCH.json GAME.json [--markdown]
"""

import json
import re
import sys

# Goals of suite timings, in milliseconds.
SUITE_GOALS = {
    "BM_NpcPhysicsStep/1000": ("<", 1.0),
    "BM_NpcPhysicsStep/10000": ("<", 10.0),
    "BM_PhysicsStep/1000": ("<", 0.5),
    "BM_PhysicsStep/10000": ("<", 5.0),
    "BM_UILayoutAndRaycastFourForms": ("<", 0.2),
    "BM_NpcMachineStep/1000": ("<", 1.0),
    "BM_NpcMachineStep/10000": ("<", 10.0),
    "BM_LevelLoad/Level5": ("<", 15.0),
    "BM_LevelLoad/Level10": ("<", 15.0),
    "BM_NpcStep/10000": ("<", 10.0),
}
# Suites whose cost against size is of interest.
GROWTH = ("BM_PhysicsStep", "BM_NpcPhysicsStep", "BM_NpcStep", "BM_NpcMachineStep",
          "BM_FsmUpdate", "BM_FormationSlots")
TO_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
HEADERS = ("figure", "game", "floor", "ratio", "goal", "note")


def row(figure, game, unit, floor=None, goal=None, note=""):
    return {"figure": figure, "game": game, "floor": floor, "unit": unit, "goal": goal,
            "note": note}


def base_name(name):
    """The benchmark's name without Google Benchmark's timing suffixes."""
    return re.sub(r"(/manual_time|/real_time)+$", "", name)


def read_suites(path):
    """The suites' runs by base name: {name: benchmark entry}, aggregates left out."""
    with open(path, encoding="utf-8") as f:
        report = json.load(f)
    runs = {}
    for b in report.get("benchmarks", []):
        if b.get("run_type") != "aggregate":
            runs[base_name(b["name"])] = b
    return runs


def ms_of(b):
    return b["real_time"] * TO_MS[b.get("time_unit", "ns")]


def missing(figure, unit, names):
    return row(figure, "not measured", unit, note=f"no {names} in the suites' output")


def physics_row(runs):
    figure = "physics step, 10,000 static colliders and 5 moving capsules, vs Bullet directly"
    b = runs.get("BM_PhysicsStepVsBullet/10000")
    if b is None or b.get("error_occurred"):
        return missing(figure, "us", "BM_PhysicsStepVsBullet/10000")
    game = ms_of(b) * 1000
    floor = b.get("bullet_us")
    if floor is None and b.get("ratio"):
        floor = game / b["ratio"]
    return row(figure, round(game, 1), "us", round(floor, 1) if floor else None,
               {"on": "ratio", "op": "<=", "limit": 1.5},
               "the same scene in the collision library's own world, static bounds not refreshed")


def crowd_rows(runs):
    small, large = runs.get("BM_NpcPhysicsStep/1000"), runs.get("BM_NpcPhysicsStep/10000")
    figure = "NPC physics step growth, 1,000 to 10,000 followers, vs linear"
    rows = []
    if small is None or large is None:
        rows.append(missing(figure, "x", "BM_NpcPhysicsStep/1000 and /10000"))
    else:
        growth = ms_of(large) / ms_of(small)
        rows.append(row(figure, round(growth, 1), "x", 10.0,
                        {"on": "game", "op": "<=", "limit": 13},
                        f"{ms_of(small):.3f} ms to {ms_of(large):.3f} ms a step"))
    frame = runs.get("BM_NpcStep/10000")
    figure = "whole frame with 10,000 followers"
    rows.append(missing(figure, "ms", "BM_NpcStep/10000") if frame is None else
                row(figure, round(ms_of(frame), 2), "ms",
                    goal={"on": "game", "op": "<", "limit": 10}))
    return rows


def suite_rows(runs):
    rows = []
    for name, b in runs.items():
        if b.get("error_occurred"):
            rows.append(row(name, "error", "", note=b.get("error_message", "")))
            continue
        ms = ms_of(b)
        game, unit = (round(ms, 3), "ms") if ms >= 0.1 else (round(ms * 1000, 2), "us")
        counters = [f"{key} {format_counter(b[key])}" for key in
                    ("items_per_second", "tweens/follower", "contacts/step", "objects")
                    if key in b]
        if "bytes_per_second" in b:
            counters.append(f"{b['bytes_per_second'] / 1e6:.0f} MB/s")
        goal = None
        if name in SUITE_GOALS:
            op, limit = SUITE_GOALS[name]
            goal = {"on": "game", "op": op, "limit": limit if unit == "ms" else limit * 1000}
        rows.append(row(name, game, unit, goal=goal, note=", ".join(counters)))
    return rows


def growth_rows(runs):
    rows = []
    for family in GROWTH:
        sizes = sorted((int(m.group(1)), ms_of(b)) for name, b in runs.items()
                       if (m := re.fullmatch(re.escape(family) + r"/(\d+)", name))
                       and not b.get("error_occurred"))
        for (small, t_small), (large, t_large) in zip(sizes, sizes[1:]):
            factor = t_large / t_small if t_small > 0 else float("inf")
            rows.append(row(f"{family} growth {small} -> {large}", round(factor, 1), "x",
                            float(large // small), note="the floor is linear growth"))
    return rows


def format_counter(value):
    if value >= 1e6:
        return f"{value / 1e6:.2f}M/s"
    return f"{value:g}"


def numeric(value):
    return isinstance(value, (int, float)) and not isinstance(value, bool)


def ratio_of(r):
    if numeric(r["game"]) and numeric(r["floor"]) and r["floor"] > 0:
        return r["game"] / r["floor"]
    return None


def goal_text(r):
    goal = r.get("goal")
    if not goal:
        return ""
    value = ratio_of(r) if goal["on"] == "ratio" else r["game"]
    unit = "x" if goal["on"] == "ratio" else spaced(r["unit"])
    limit = f"{goal['op']} {goal['limit']:g}{unit}"
    if not numeric(value):
        return limit
    ok = {"<": value < goal["limit"], "<=": value <= goal["limit"],
          ">=": value >= goal["limit"]}[goal["op"]]
    return f"{limit} ({'met' if ok else 'missed'})"


def spaced(unit):
    """A unit as it follows a number: "x" and "x real time" join it, others stand apart."""
    return unit if unit.startswith("x") else f" {unit}"


def with_unit(value, unit):
    if value is None:
        return ""
    if not numeric(value):
        return str(value)
    text = f"{value:g}" if isinstance(value, int) or abs(value) >= 100 else f"{value:.3g}"
    if abs(value) >= 1000:
        text = f"{value:,.0f}"
    return f"{text}{spaced(unit)}".rstrip()


def cells(r):
    ratio = ratio_of(r)
    return [r["figure"], with_unit(r["game"], r["unit"]), with_unit(r["floor"], r["unit"]),
            f"{ratio:.2f}x" if ratio is not None else "", goal_text(r), r.get("note", "")]


def print_plain(rows):
    table = [cells(r) for r in rows]
    widths = [max(len(h), *(len(c[i]) for c in table)) for i, h in enumerate(HEADERS)]
    line = "  ".join(h.ljust(w) for h, w in zip(HEADERS, widths))
    print(line)
    print("-" * len(line))
    for c in table:
        print("  ".join(v.ljust(w) for v, w in zip(c, widths)).rstrip())


def print_markdown(rows):
    print("| " + " | ".join(HEADERS) + " |")
    print("|---|---:|---:|---:|---|---|")
    for r in rows:
        print("| " + " | ".join(cells(r)) + " |")


def main():
    args = [a for a in sys.argv[1:] if a != "--markdown"]
    if len(args) != 2:
        sys.exit(__doc__)
    runs = read_suites(args[0])
    with open(args[1], encoding="utf-8") as f:
        game = json.load(f)
    everything = (game + [physics_row(runs)] + crowd_rows(runs) + suite_rows(runs) +
                  growth_rows(runs))
    (print_markdown if "--markdown" in sys.argv else print_plain)(everything)


if __name__ == "__main__":
    main()

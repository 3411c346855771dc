#!/usr/bin/env python3
"""Whole-game figures of a built zidi-runner, written as one JSON list of rows.

Each row is {"name", "figure", "unit", "goal", "note"}. Runs the game as a
child process and reads its log lines, summary and frame report:

  start-up     wall time from launch to ProcedureMain, headless, without the
               wall time spent in the splash procedure
  autoplay     game seconds per wall second of a ten-level autoplay run
  frames       frame-time percentiles of a windowed run under Xvfb, or under
               SDL's offscreen driver (Mesa's software GL) when Xvfb is absent:
               the bot plays level 3 (the first two are played headless
               beforehand), so the frames are those of a level in play
  memory       peak resident set of the headless and the windowed runs

Usage: game_figures.py RUNNER OUT.json
"""

import json
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

STARTUP_RUNS = 5
PROCEDURE_LINE = re.compile(r"Procedure changed to '([^']+)'\.")
FRAMES_LINE = re.compile(
    r"frames (\d+) p50 ([\d.]+) ms p90 ([\d.]+) ms p99 ([\d.]+) ms draw calls (\d+)")


def row(name, figure, unit, goal="", note=""):
    return {"name": name, "figure": figure, "unit": unit, "goal": goal, "note": note}


def met(op, figure, limit):
    """The goal column: the goal and whether the figure meets it."""
    ok = figure < limit if op == "<" else figure >= limit
    return f"{op} {limit:g} ({'met' if ok else 'missed'})"


def run_child(args, env=None, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=600):
    """Runs a child to its end; answers (exit code, stdout text, peak RSS in KiB)."""
    child = subprocess.Popen(args, env=env, stdout=stdout, stderr=stderr, text=True)
    deadline = time.monotonic() + timeout
    out = []
    if stdout == subprocess.PIPE:
        for line in child.stdout:
            out.append(line)
    while True:
        pid, status, usage = os.wait4(child.pid, os.WNOHANG)
        if pid != 0:
            break
        if time.monotonic() > deadline:
            child.kill()
        time.sleep(0.05)
    child.returncode = os.waitstatus_to_exitcode(status)
    return child.returncode, "".join(out), usage.ru_maxrss


def startup_once(runner, data_dir):
    """Seconds from launch to ProcedureMain, less the splash procedure's span."""
    started = time.monotonic()
    child = subprocess.Popen(
        [runner, "--headless", "--max-seconds", "2", "--log-level", "info",
         "--data-dir", data_dir],
        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    entered = {}
    order = []
    for line in child.stderr:
        match = PROCEDURE_LINE.search(line)
        if match:
            entered[match.group(1)] = time.monotonic() - started
            order.append(match.group(1))
    child.wait()
    main = entered.get("ZIDI.ProcedureMain")
    if main is None:
        return None, None
    splash = 0.0
    if "ZIDI.ProcedureSplash" in order:
        after = order[order.index("ZIDI.ProcedureSplash") + 1]
        splash = entered[after] - entered["ZIDI.ProcedureSplash"]
    return main - splash, splash


def startup(runner, work):
    times, splashes = [], []
    for i in range(STARTUP_RUNS):
        seconds, splash = startup_once(runner, os.path.join(work, f"startup{i}"))
        if seconds is not None:
            times.append(seconds)
            splashes.append(splash)
    if not times:
        return [row("start-up to ProcedureMain (headless)", "failed", "ms",
                    note="no 'ProcedureMain' log line")]
    startup_ms = statistics.median(times) * 1000
    return [row("start-up to ProcedureMain (headless)", round(startup_ms, 1),
                "ms", goal=met("<", startup_ms, 100), note=f"median of {len(times)}; splash span "
                           f"{statistics.median(splashes) * 1000:.1f} ms taken off")]


def autoplay(runner, work):
    summary = os.path.join(work, "summary.json")
    code, _, rss = run_child(
        [runner, "--headless", "--autoplay", "--levels", "10", "--seed", "7",
         "--summary", summary, "--log-level", "warning", "--data-dir",
         os.path.join(work, "autoplay")])
    rows = []
    try:
        with open(summary, encoding="utf-8") as f:
            totals = json.load(f)["totals"]
        speed = totals["seconds"] / totals["wallSeconds"]
        rows.append(row("autoplay speed (headless, 10 levels, seed 7)", round(speed, 1),
                        "x real time", goal=met(">=", speed, 300),
                        note=f"{totals['seconds']} game s in {totals['wallSeconds']} wall s"))
    except (OSError, KeyError, ValueError, ZeroDivisionError) as error:
        rows.append(row("autoplay speed (headless, 10 levels, seed 7)", "failed", "x real time",
                        note=f"exit {code}: {error}"))
    rows.append(row("peak resident memory (headless autoplay)", round(rss / 1024, 1), "MiB"))
    return rows


def free_display():
    for number in range(90, 200):
        if not os.path.exists(f"/tmp/.X11-unix/X{number}") and \
                not os.path.exists(f"/tmp/.X{number}-lock"):
            return number
    return None


def start_xvfb():
    """A private Xvfb server, or (None, None) when there is none to start."""
    display = free_display() if shutil.which("Xvfb") else None
    if display is None:
        return None, None
    xvfb = subprocess.Popen(["Xvfb", f":{display}", "-screen", "0", "1280x720x24", "-nolisten",
                             "tcp"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for _ in range(50):
        if os.path.exists(f"/tmp/.X11-unix/X{display}"):
            break
        time.sleep(0.1)
    return xvfb, f":{display}"


def frames_of(runner, data_dir, env, driver, with_goals):
    """Frame-time rows of one windowed run with the bot playing level 3."""
    code, out, rss = run_child(
        [runner, "--autoplay", "--seed", "7", "--bench-frames", "600", "--bench-after", "3",
         "--log-level", "warning", "--data-dir", data_dir], env=env)
    match = FRAMES_LINE.search(out)
    name = f"frame time, windowed ({driver})"
    if not match:
        return [row(name, "failed", "ms", note=f"exit {code}, no frame report")]
    frames, p50, p90, p99, draws = match.groups()
    note = f"level 3 in play, {frames} frames after game second 3, {draws} draw calls a frame"
    p50_goal = met("<", float(p50), 8) if with_goals else ""
    p99_goal = met("<", float(p99), 16) if with_goals else ""
    return [row(f"{name} p50", float(p50), "ms", goal=p50_goal, note=note),
            row(f"{name} p90", float(p90), "ms"),
            row(f"{name} p99", float(p99), "ms", goal=p99_goal),
            row(f"peak resident memory (windowed, {driver})", round(rss / 1024, 1), "MiB")]


def windowed(runner, work):
    """The frame goals stand for SDL's offscreen driver with Mesa's software GL;
    a run under Xvfb, when it is installed, shows what an X server adds."""
    data_dir = os.path.join(work, "windowed")
    # Past the bank opening of a fresh record: levels 1 and 2 played headless.
    # Each windowed run plays level 3 and quits before its end, so the record
    # stays there.
    run_child([runner, "--headless", "--autoplay", "--levels", "2", "--seed", "7",
               "--log-level", "error", "--data-dir", data_dir])
    env = dict(os.environ, SDL_AUDIODRIVER="dummy", SDL_VIDEODRIVER="offscreen")
    rows = frames_of(runner, data_dir, env, "SDL offscreen driver, Mesa software GL", True)
    xvfb, display = start_xvfb()
    if xvfb is not None:
        env = dict(os.environ, SDL_AUDIODRIVER="dummy", DISPLAY=display)
        env.pop("SDL_VIDEODRIVER", None)
        try:
            rows += frames_of(runner, data_dir, env, "Xvfb", False)
        finally:
            xvfb.send_signal(signal.SIGTERM)
            xvfb.wait()
    return rows


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    runner, out_path = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory(prefix="zidi-bench-") as work:
        rows = startup(runner, work) + autoplay(runner, work) + windowed(runner, work)
    with open(out_path, "w", encoding="utf-8") as f:
        json.dump(rows, f, indent=1)


if __name__ == "__main__":
    main()

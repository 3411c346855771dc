#!/usr/bin/env python3
"""Whole-game figures of a built zidi-runner, each beside the floor program
that does only its unavoidable part, written as one JSON list of rows.

Each row is {"figure", "game", "floor", "unit", "goal", "note"}: "floor" is
none for a figure of the game alone, and "goal" is {"on": "ratio" | "game",
"op": "<=" | "<" | ">=", "limit": number} or none; table.py works out the
ratios and whether each goal is met. The game and its floor run in turns
(game, floor, game, floor, ...) so that both meet the same load of a shared
machine, and each figure is the median of its runs.

  frames      windowed frame p50 and p99 with the bot playing level 3
              (--start-level 3, measured from game second 3) under SDL's
              offscreen driver (Mesa's software GL) at 540x960, against the
              clear-and-swap floor and against the floor that draws the
              game's own count of triangles a frame in 8 draws
  memory      peak resident memory of that windowed run, against the
              clear-and-swap floor's
  first frame launch to the first presented frame, windowed, on a data
              folder of an earlier launch, against the minimal SDL2 + GL
              program
  writes      writes of settings.json by a launch on an existing data folder
              (and, in the note, by the first launch), counted with inotify
  start-up    launch to ProcedureMain, headless, less the splash's span
  autoplay    game seconds per wall second of a ten-level headless autoplay

The windowed runs keep their linked GL programs in a cache folder of this
run's own, filled by one short launch first, as a player's launches after the
first keep them in the per-user cache; the notes give the first launch, which
compiles them, beside. A runner without --program-cache runs as it is.

Usage: game_figures.py RUNNER FLOOR_DIR OUT.json [--content DIR]
  FLOOR_DIR holds floor_clear_swap, floor_triangles and floor_first_frame.
"""

import ctypes
import ctypes.util
import json
import os
import re
import statistics
import struct
import subprocess
import sys
import tempfile
import time

FRAME_ROUNDS = 5
FIRST_FRAME_ROUNDS = 7
COLD_FIRST_FRAME_ROUNDS = 3
STARTUP_RUNS = 5
AUTOPLAY_ROUNDS = 3
BENCH_FRAMES = 600
PROCEDURE_LINE = re.compile(r"Procedure changed to '([^']+)'\.")
FRAMES_LINE = re.compile(
    r"frames (\d+) p50 ([\d.]+) ms p90 ([\d.]+) ms p99 ([\d.]+) ms draw calls (\d+)"
    r"(?: triangles (\d+))?")
WINDOWED = dict(os.environ, SDL_AUDIODRIVER="dummy", SDL_VIDEODRIVER="offscreen")


def row(figure, game, unit, floor=None, goal=None, note=""):
    return {"figure": figure, "game": game, "floor": floor, "unit": unit, "goal": goal,
            "note": note}


def goal(on, op, limit):
    return {"on": on, "op": op, "limit": limit}


def median(values):
    """The median of the values measured; none when there is none."""
    measured = [v for v in values if v is not None]
    return statistics.median(measured) if measured else None


def run_measured(args, env=None, timeout=600):
    """Runs a child to its end; answers (exit code, stdout text, peak RSS in MiB)."""
    child = subprocess.Popen(args, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                             text=True)
    deadline = time.monotonic() + timeout
    out = child.stdout.read()
    while True:
        pid, status, usage = os.wait4(child.pid, os.WNOHANG)
        if pid != 0:
            break
        if time.monotonic() > deadline:
            child.kill()
        time.sleep(0.02)
    child.returncode = os.waitstatus_to_exitcode(status)
    return child.returncode, out, usage.ru_maxrss / 1024


def seconds_to_line(args, pattern, env=None, timeout=60):
    """Seconds from launching `args` to the first stdout line matching `pattern`."""
    started = time.monotonic()
    child = subprocess.Popen(args, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                             text=True, bufsize=1)
    seen = None
    for line in child.stdout:
        if seen is None and re.search(pattern, line):
            seen = time.monotonic() - started
    try:
        child.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        child.kill()
        child.wait()
    return seen


class FileWrites:
    """Writes of one file as the kernel reports them: a rename over it (what a
    durable save ends with) or a write straight into it."""
    IN_NONBLOCK, IN_CLOEXEC = 0o4000, 0o2000000
    IN_CLOSE_WRITE, IN_MOVED_TO = 0x8, 0x80

    def __init__(self, path):
        self.name = os.path.basename(path).encode()
        libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
        self.fd = libc.inotify_init1(self.IN_NONBLOCK | self.IN_CLOEXEC)
        if self.fd < 0 or libc.inotify_add_watch(
                self.fd, os.path.dirname(path).encode(),
                self.IN_CLOSE_WRITE | self.IN_MOVED_TO) < 0:
            raise OSError(ctypes.get_errno(), "inotify is not available")
        self.count = 0

    def read(self):
        while True:
            try:
                data = os.read(self.fd, 65536)
            except BlockingIOError:
                break
            at = 0
            while at < len(data):
                _, _, _, length = struct.unpack_from("iIII", data, at)
                name = data[at + 16:at + 16 + length].rstrip(b"\0")
                self.count += name == self.name
                at += 16 + length
        return self.count

    def close(self):
        os.close(self.fd)


class Game:
    def __init__(self, runner, content, work):
        self.runner, self.content, self.work = runner, content, work
        self.folders = 0
        self.programs = os.path.join(work, "programs")
        usage = subprocess.run([runner, "--help"], capture_output=True, text=True).stdout
        self.keeps_programs = "--program-cache" in usage

    def args(self, *extra, log_level="warning", programs=None):
        """The command line; `programs` names the program cache ("" for none),
        else the run's own."""
        content = ["--content", self.content] if self.content else []
        cache = []
        if self.keeps_programs:
            cache = ["--program-cache", self.programs if programs is None else programs]
        return [self.runner, *content, "--log-level", log_level, *cache, *extra]

    def keep_programs(self):
        """One short windowed launch, which stores every program the game links."""
        if self.keeps_programs:
            run_measured(self.args("--bench-frames", "3", "--data-dir", self.fresh_folder()),
                         env=WINDOWED)

    def fresh_folder(self):
        self.folders += 1
        folder = os.path.join(self.work, f"data{self.folders}")
        os.makedirs(folder)
        return folder


def parse_frames(out):
    match = FRAMES_LINE.search(out or "")
    if not match:
        return None
    frames, p50, _, p99, draws, triangles = match.groups()
    return {"p50": float(p50), "p99": float(p99), "draws": int(draws),
            "triangles": int(triangles) if triangles else None}


def frames(game, floors):
    """Windowed frames of level 3 in play and the frame floors, in turns."""
    played, cleared, drawn, game_rss, floor_rss = [], [], [], [], []
    level3 = ("--autoplay", "--seed", "7", "--start-level", "3", "--bench-frames",
              str(BENCH_FRAMES), "--bench-after", "3")
    cold_rss = None
    if game.keeps_programs:
        _, _, cold_rss = run_measured(
            game.args(*level3, "--data-dir", game.fresh_folder(), programs=""), env=WINDOWED)
    for _ in range(FRAME_ROUNDS):
        _, out, rss = run_measured(game.args(*level3, "--data-dir", game.fresh_folder()),
                                   env=WINDOWED)
        report = parse_frames(out)
        if report is None:
            continue
        played.append(report)
        game_rss.append(rss)
        _, out, rss = run_measured([os.path.join(floors, "floor_clear_swap"), "--frames",
                                    str(BENCH_FRAMES)], env=WINDOWED)
        if (floor := parse_frames(out)) is not None:
            cleared.append(floor)
            floor_rss.append(rss)
        triangles = report["triangles"] or 79_600
        _, out, _ = run_measured([os.path.join(floors, "floor_triangles"), "--frames",
                                  str(BENCH_FRAMES), "--triangles", str(triangles)],
                                 env=WINDOWED)
        if (floor := parse_frames(out)) is not None:
            drawn.append(floor)
    if not played:
        return [row("windowed frame, level 3", "failed", "ms", note="no frame report")]

    def pick(reports, key):
        return median([r[key] for r in reports])

    triangles = pick(played, "triangles")
    counted = f"{triangles:.0f}" if triangles is not None else "(uncounted: 79600 drawn)"
    note = (f"offscreen driver, software GL, 540x960; {len(played)} runs of {BENCH_FRAMES} "
            f"frames from game second 3; {pick(played, 'draws'):.0f} draw calls and "
            f"{counted} triangles a frame")
    same = f"the floor draws the game's {counted} triangles in 8 draws"
    return [
        row("windowed frame p50, level 3 in play, vs clear-and-swap", pick(played, "p50"),
            "ms", pick(cleared, "p50"), goal("ratio", "<=", 5), note),
        row("windowed frame p99, level 3 in play, vs clear-and-swap", pick(played, "p99"),
            "ms", pick(cleared, "p99"), goal("ratio", "<=", 2)),
        row("windowed frame p50, vs the same triangles", pick(played, "p50"), "ms",
            pick(drawn, "p50"), note=same),
        row("windowed frame p99, vs the same triangles", pick(played, "p99"), "ms",
            pick(drawn, "p99")),
        row("peak resident memory, windowed, vs clear-and-swap", median(game_rss),
            "MiB", median(floor_rss),
            goal("game", "<=", 110), "the game's windowed level-3 runs above" + (
                f"; a first launch, which compiles its programs: {cold_rss:.1f} MiB"
                if cold_rss is not None else "")),
    ]


def first_frame(game, floors):
    """Launch to the first presented frame, the game and the minimal program in turns."""
    folder = game.fresh_folder()
    run_measured(game.args("--headless", "--max-seconds", "2", "--data-dir", folder))
    cold = None
    if game.keeps_programs:
        cold = median([seconds_to_line(game.args("--bench-frames", "1", "--data-dir", folder,
                                                 programs=""), r"^frames 1 ", env=WINDOWED)
                       for _ in range(COLD_FIRST_FRAME_ROUNDS)])
    played, floor = [], []
    for _ in range(FIRST_FRAME_ROUNDS):
        seconds = seconds_to_line(game.args("--bench-frames", "1", "--data-dir", folder),
                                  r"^frames 1 ", env=WINDOWED)
        if seconds is not None:
            played.append(seconds * 1000)
        seconds = seconds_to_line([os.path.join(floors, "floor_first_frame")],
                                  r"^first frame presented", env=WINDOWED)
        if seconds is not None:
            floor.append(seconds * 1000)
    if not played:
        return [row("start-up to the first presented frame, windowed", "failed", "ms",
                    note="no report of the first frame")]
    return [row("start-up to the first presented frame, windowed", round(median(played), 1),
                "ms", round(median(floor), 1) if floor else None, goal("ratio", "<=", 1.5),
                f"median of {len(played)}; the floor is a minimal SDL2 + GL program; the game "
                "launches on the data folder of an earlier launch" + (
                    f"; a first launch, which compiles its programs: {cold * 1000:.1f} ms "
                    f"(median of {COLD_FIRST_FRAME_ROUNDS})"
                    if cold is not None else ""))]


def launch_writes(game):
    """Writes of settings.json by a first launch and by the launch after it."""
    folder = game.fresh_folder()
    settings = os.path.join(folder, "settings.json")
    counts = []
    try:
        for _ in range(2):
            writes = FileWrites(settings)
            run_measured(game.args("--headless", "--max-seconds", "3", "--data-dir", folder))
            counts.append(writes.read())
            writes.close()
    except OSError as error:
        return [row("settings.json writes, launch on an existing data folder", "failed", "",
                    note=str(error))]
    return [row("settings.json writes, launch on an existing data folder", counts[1], "writes",
                goal=goal("game", "<=", 1),
                note=f"the first launch on an empty folder wrote {counts[0]}")]


def startup(game):
    """Seconds from launch to ProcedureMain, headless, less the splash procedure's span."""
    times, splashes = [], []
    for _ in range(STARTUP_RUNS):
        started = time.monotonic()
        child = subprocess.Popen(
            game.args("--headless", "--max-seconds", "2", "--data-dir", game.fresh_folder(),
                      log_level="info"),
            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        entered, order = {}, []
        for line in child.stderr:
            if match := PROCEDURE_LINE.search(line):
                entered[match.group(1)] = time.monotonic() - started
                order.append(match.group(1))
        child.wait()
        if "ZIDI.ProcedureMain" not in entered:
            continue
        splash = 0.0
        if "ZIDI.ProcedureSplash" in order:
            after = order[order.index("ZIDI.ProcedureSplash") + 1]
            splash = entered[after] - entered["ZIDI.ProcedureSplash"]
        times.append((entered["ZIDI.ProcedureMain"] - splash) * 1000)
        splashes.append(splash * 1000)
    if not times:
        return [row("start-up to ProcedureMain, headless", "failed", "ms",
                    note="no 'ProcedureMain' log line")]
    return [row("start-up to ProcedureMain, headless", round(median(times), 1), "ms",
                goal=goal("game", "<", 100),
                note=f"median of {len(times)}; splash span {median(splashes):.1f} ms taken off")]


def autoplay(game):
    speeds, rss, totals = [], [], None
    for _ in range(AUTOPLAY_ROUNDS):
        folder = game.fresh_folder()
        summary = os.path.join(folder, "summary.json")
        _, _, peak = run_measured(game.args("--headless", "--autoplay", "--levels", "10",
                                            "--seed", "7", "--summary", summary,
                                            "--data-dir", folder))
        try:
            with open(summary, encoding="utf-8") as f:
                totals = json.load(f)["totals"]
            speeds.append(totals["seconds"] / totals["wallSeconds"])
            rss.append(peak)
        except (OSError, KeyError, ValueError, ZeroDivisionError):
            continue
    if not speeds:
        return [row("headless autoplay, real-time factor", "failed", "x real time")]
    return [row("headless autoplay, real-time factor", round(median(speeds), 1), "x real time",
                goal=goal("game", ">=", 1000),
                note=f"ten levels, seed 7, median of {len(speeds)}; {totals['seconds']} game s"),
            row("peak resident memory, headless autoplay", round(median(rss), 1), "MiB")]


def main():
    args = sys.argv[1:]
    content = None
    if "--content" in args:
        at = args.index("--content")
        content = args[at + 1]
        del args[at:at + 2]
    if len(args) != 3:
        sys.exit(__doc__)
    runner, floors, out_path = args
    with tempfile.TemporaryDirectory(prefix="zidi-bench-") as work:
        game = Game(runner, content, work)
        game.keep_programs()
        rows = (frames(game, floors) + first_frame(game, floors) + launch_writes(game) +
                startup(game) + autoplay(game))
    with open(out_path, "w", encoding="utf-8") as f:
        json.dump(rows, f, indent=1)


if __name__ == "__main__":
    main()

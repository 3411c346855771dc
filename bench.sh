#!/usr/bin/env bash
# Installs what is missing, builds Release into build/ (the folder ./run.sh
# uses), runs the benchmark suites and the whole-game measurements, and prints
# one table: each figure of the game beside the floor that does only its
# unavoidable part (bench/floors/ and the suites' own floors), with the ratio
# and its goal. The game and each floor run in turns, so that both meet the
# same load of a shared machine. Extra arguments pass to zidi_bench:
# ./bench.sh --benchmark_filter=Npc
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
jobs=${JOBS:-$(nproc)}
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DZIDI_BUILD_TESTS=OFF -DZIDI_DEVELOPMENT=OFF >/dev/null
cmake --build build -j "$jobs" --target zidi_bench zidi-runner zidi_floors

out=build/bench-results
mkdir -p "$out"
echo "bench: running the suites (about two minutes)" >&2
./build/bench/zidi_bench --benchmark_min_time=0.2 \
  --benchmark_out="$out/suites.json" --benchmark_out_format=json "$@" >&2
echo "bench: measuring the whole game against its floors (about a minute)" >&2
python3 scripts/bench/game_figures.py build/app/zidi-runner build/bench "$out/game.json"

echo
echo "Machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'), $(nproc) cores"
python3 scripts/bench/table.py "$out/suites.json" "$out/game.json"
python3 scripts/bench/table.py "$out/suites.json" "$out/game.json" --markdown > "$out/table.md"
echo
echo "bench: the table as Markdown is in $out/table.md" >&2

#!/usr/bin/env bash
# Installs what is missing, builds Release into build/, and starts the game.
# Arguments pass through: ./run.sh --headless --max-seconds 10
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
jobs=${JOBS:-$(nproc)}
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DZIDI_BUILD_TESTS=OFF >/dev/null
cmake --build build -j "$jobs" --target zidi-runner
exec ./build/app/zidi-runner "$@"

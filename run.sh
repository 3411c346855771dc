#!/usr/bin/env bash
# Installs what is missing, builds Release into build/, and starts the game.
# Arguments pass through: ./run.sh --headless --max-seconds 10
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
jobs=${JOBS:-$(nproc)}
# ZIDI_DEVELOPMENT=1 ./run.sh builds in the development features (the in-game
# debugger, F1); the option is passed every time so that a plain ./run.sh
# goes back to the build for players.
development=OFF
case "${ZIDI_DEVELOPMENT:-0}" in
  1 | ON | on | yes | true) development=ON ;;
esac
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DZIDI_BUILD_TESTS=OFF \
  -DZIDI_DEVELOPMENT="$development" >/dev/null
cmake --build build -j "$jobs" --target zidi-runner
exec ./build/app/zidi-runner "$@"

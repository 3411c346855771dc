#!/usr/bin/env bash
# soak.sh [LEVELS]: installs what is missing, builds the soak configuration
# (optimised with debug info; AddressSanitizer, UndefinedBehaviorSanitizer, and
# LeakSanitizer at exit) into build-soak/, plays LEVELS levels (default 500)
# headless with the bot through the "soak" CTest label, and prints the figures.
# The run's summary, output and any sanitizer report stay in build-soak/soak/.
set -euo pipefail
cd "$(dirname "$0")"
levels=${1:-500}
if [[ ! "$levels" =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: ./soak.sh [LEVELS]   (a positive level count; default 500)" >&2
    exit 2
fi
./scripts/install-deps.sh
jobs=${JOBS:-$(nproc)}
cmake -S . -B build-soak -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZIDI_SANITIZE=ON -DZIDI_SOAK=ON \
    -DZIDI_BUILD_BENCH=OFF >/dev/null
cmake --build build-soak -j "$jobs" --target zidi-runner
status=0
ZIDI_SOAK_LEVELS=$levels ctest --test-dir build-soak -L soak --output-on-failure || status=$?
echo
cat build-soak/soak/figures.txt 2>/dev/null || echo "soak: no figures; the soak test did not run"
exit $status

#!/usr/bin/env bash
# Installs what is missing, checks the layout of every C++ file, builds with
# AddressSanitizer and UndefinedBehaviorSanitizer (warnings are errors) into
# build-test/, runs every test, then gives
# every fuzz target a few seconds (./fuzz.sh, built with clang into build-fuzz/).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
./scripts/check-format.sh
jobs=${JOBS:-$(nproc)}
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZIDI_SANITIZE=ON -DZIDI_WERROR=ON
cmake --build build-test -j "$jobs"
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir build-test --output-on-failure -j "$jobs" "$@"

# A smoke run of every fuzz target on its seeds (ZIDI_FUZZ_SECONDS each, 0
# skips it); a run narrowed by ctest arguments leaves it out.
fuzz_seconds=${ZIDI_FUZZ_SECONDS:-5}
if [[ $# -eq 0 && $fuzz_seconds -gt 0 ]]; then
  JOBS=$jobs ./fuzz.sh "$fuzz_seconds"
fi

#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ and runs each one
# for SECONDS (default 60) on its seed corpus in fuzz/corpus/<target>/.
# New inputs go to build-fuzz/scratch/<target>/, never into the committed
# corpus; an input that crashes, leaks, trips a sanitizer or hangs is kept in
# build-fuzz/findings/<target>/. Prints the executions per second of every
# target and exits non-zero when any target found something.
#
#   ./fuzz.sh [SECONDS] [TARGET...]     e.g. ./fuzz.sh 60, ./fuzz.sh 20 fuzz_config
set -euo pipefail
cd "$(dirname "$0")"

seconds=${1:-60}
shift $(($# > 0 ? 1 : 0))
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [[ "$seconds" -eq 0 ]]; then
  echo "usage: ./fuzz.sh [SECONDS] [TARGET...]" >&2
  exit 2
fi
jobs=${JOBS:-$(nproc)}
build=build-fuzz

if [[ ! -f "$build/build.ninja" ]]; then
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DZIDI_BUILD_FUZZ=ON -DZIDI_SANITIZE=OFF -DZIDI_BUILD_TESTS=OFF -DZIDI_BUILD_BENCH=OFF
fi
cmake --build "$build" -j "$jobs" --target zidi_fuzz_targets

targets=("$@")
if [[ ${#targets[@]} -eq 0 ]]; then
  for source in fuzz/fuzz_*.cpp; do
    targets+=("$(basename "$source" .cpp)")
  done
fi

# Leaks are findings; the first sanitizer report ends the run with a trace.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

failed=()
summary=()
for target in "${targets[@]}"; do
  corpus=fuzz/corpus/$target
  scratch=$build/scratch/$target
  findings=$build/findings/$target
  log=$build/logs/$target.log
  mkdir -p "$scratch" "$findings" "$(dirname "$log")"
  if [[ ! -x "$build/fuzz/$target" || ! -d "$corpus" ]]; then
    echo "fuzz.sh: $target has no executable or no corpus in $corpus" >&2
    failed+=("$target")
    summary+=("$(printf '%-28s %12s  %s' "$target" "-" "missing")")
    continue
  fi
  echo "== $target: ${seconds}s on $corpus"
  status=0
  # The scratch folder comes first: libFuzzer adds its new inputs there.
  "$build/fuzz/$target" -max_total_time="$seconds" -timeout=20 -print_final_stats=1 \
    -artifact_prefix="$findings/" "$scratch" "$corpus" >"$log" 2>&1 || status=$?
  rate=$(sed -n 's/^stat::average_exec_per_sec:[[:space:]]*//p' "$log" | tail -n 1)
  rate=${rate:-?}
  if [[ $status -ne 0 ]] || compgen -G "$findings/*" >/dev/null; then
    tail -n 40 "$log"
    failed+=("$target")
    summary+=("$(printf '%-28s %12s  %s' "$target" "$rate" "FINDING (see $findings, $log)")")
  else
    summary+=("$(printf '%-28s %12s  %s' "$target" "$rate" "ok")")
  fi
done

echo
printf '%-28s %12s  %s\n' "target" "exec/s" "result"
printf '%s\n' "${summary[@]}"
if [[ ${#failed[@]} -gt 0 ]]; then
  echo "fuzz.sh: findings in ${failed[*]}" >&2
  exit 1
fi

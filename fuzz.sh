#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ and runs them side
# by side (JOBS at a time, default the core count) on their seed corpora in
# fuzz/corpus/<target>/. Two ways to run:
#
#   ./fuzz.sh [SECONDS] [TARGET...]     each target for SECONDS (default 60): the smoke run of ./test.sh
#   ./fuzz.sh --runs N [TARGET...]      a campaign: each target until it has run N inputs in all
#
# JOBS targets run at a time (default the core count); in a campaign each
# target may run as WORKERS processes that share its inputs (default 1).
# A campaign resumes where the last one stopped: its counts live in
# fuzz/campaign/counts.tsv (target, inputs run, findings) and its corpora in
# fuzz/campaign/<target>/, packed into fuzz/campaign/corpora.tar.xz for git,
# so a long campaign spans sessions; each stop merges a target's new inputs
# into its corpus. A timed run keeps its new inputs in build-fuzz/scratch/ and
# never touches the committed corpora.
#
# Inputs may be up to 1 MiB (a document nested deep, a table of many rows);
# a single allocation over 64 MiB or a process over 2 GiB is a finding, as is
# a crash, a leak, a sanitizer report or a hang. Findings are kept in
# build-fuzz/findings/<target>/. Prints the executions per second of every
# target and exits non-zero when any target found something.
set -euo pipefail
cd "$(dirname "$0")"

usage() {
  echo "usage: ./fuzz.sh [SECONDS] [TARGET...] | ./fuzz.sh --runs N [TARGET...]" >&2
  exit 2
}

mode=seconds
limit=60
if [[ ${1:-} == --runs ]]; then
  mode=runs
  limit=${2:-}
  shift 2 || usage
elif [[ $# -gt 0 && ${1:-} =~ ^[0-9]+$ ]]; then
  limit=$1
  shift
fi
[[ "$limit" =~ ^[0-9]+$ && "$limit" -gt 0 ]] || usage
jobs=${JOBS:-$(nproc)}
# Processes per target in a campaign: the cores the targets leave over.
workers=${WORKERS:-1}
build=build-fuzz
campaign=fuzz/campaign
counts=$campaign/counts.tsv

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
limits=(-max_len=1048576 -malloc_limit_mb=64 -rss_limit_mb=2048 -timeout=20)

# The inputs a campaign has run for a target so far.
runs_done() {
  [[ -f "$counts" ]] && awk -F'\t' -v t="$1" '$1 == t { print $2; found = 1 } END { if (!found) print 0 }' "$counts" ||
    echo 0
}

# record TARGET RUNS FINDINGS: adds a stop's figures to the campaign's counts;
# targets that run side by side take turns.
record() {
  mkdir -p "$campaign"
  (
    flock -x 200
    local runs finds
    read -r runs finds < <(awk -F'\t' -v t="$1" '$1 == t { print $2, $3; f = 1 } END { if (!f) print 0, 0 }' \
      "$counts" 2>/dev/null || echo "0 0")
    {
      [[ -f "$counts" ]] && awk -F'\t' -v t="$1" '$1 != t' "$counts"
      printf '%s\t%d\t%d\n' "$1" $((runs + $2)) $((finds + $3))
    } | sort >"$counts.tmp"
    mv "$counts.tmp" "$counts"
  ) 200>"$campaign/.lock"
}

# run_target TARGET: one target's run; its summary line goes to build-fuzz/logs/TARGET.result.
run_target() {
  local target=$1
  local corpus=fuzz/corpus/$target
  local findings=$build/findings/$target
  local log=$build/logs/$target.log
  local result=$build/logs/$target.result
  mkdir -p "$findings" "$build/logs"
  if [[ ! -x "$build/fuzz/$target" || ! -d "$corpus" ]]; then
    printf '%-28s %12s %12s  %s\n' "$target" "-" "-" "missing" >"$result"
    return 1
  fi
  local work budget status=0
  if [[ $mode == runs ]]; then
    work=$campaign/$target
    local done
    done=$(runs_done "$target")
    budget=$((limit - done))
    if [[ $budget -le 0 ]]; then
      printf '%-28s %12s %12s  %s\n' "$target" "-" "$done" "ok (already run)" >"$result"
      return 0
    fi
    local fresh=$build/scratch/$target.new
    rm -rf "$fresh"
    mkdir -p "$work" "$fresh"
    # WORKERS processes share the target's budget and its new inputs.
    local pids=() w
    for ((w = 0; w < workers; w++)); do
      "$build/fuzz/$target" -runs=$(((budget + workers - 1) / workers)) -seed=$((done + w + 1)) \
        "${limits[@]}" -print_final_stats=1 -artifact_prefix="$findings/" "$fresh" "$work" "$corpus" \
        >"$log.$w" 2>&1 &
      pids+=($!)
    done
    for w in "${pids[@]}"; do
      wait "$w" || status=$?
    done
    cat "$log".* >"$log"
    rm -f "$log".*
  else
    work=$build/scratch/$target
    mkdir -p "$work"
    # The scratch folder comes first: libFuzzer adds its new inputs there.
    "$build/fuzz/$target" -max_total_time="$limit" "${limits[@]}" -print_final_stats=1 \
      -artifact_prefix="$findings/" "$work" "$corpus" >"$log" 2>&1 || status=$?
  fi
  local rate units found=0
  rate=$(sed -n 's/^stat::average_exec_per_sec:[[:space:]]*//p' "$log" | awk '{ s += $1 } END { print s + 0 }')
  units=$(sed -n 's/^stat::number_of_executed_units:[[:space:]]*//p' "$log" | awk '{ s += $1 } END { print s + 0 }')
  if [[ $status -ne 0 ]] || compgen -G "$findings/*" >/dev/null; then
    found=1
  fi
  local total=${units:-?}
  if [[ $mode == runs ]]; then
    # Only inputs that add coverage are kept; the merge keeps the folder small.
    "$build/fuzz/$target" -merge=1 "${limits[@]}" "$work" "$fresh" >>"$log" 2>&1 || true
    rm -rf "$fresh"
    record "$target" "${units:-0}" "$found"
    total=$(runs_done "$target")
  fi
  if [[ $found -ne 0 ]]; then
    printf '%-28s %12s %12s  %s\n' "$target" "${rate:-?}" "$total" "FINDING (see $findings, $log)" >"$result"
    return 1
  fi
  printf '%-28s %12s %12s  %s\n' "$target" "${rate:-?}" "$total" "ok" >"$result"
}

# The campaign's corpora travel in git as one small archive; their folders
# are unpacked from it when missing and packed into it again at the end.
corpora=$campaign/corpora.tar.xz
if [[ $mode == runs && -f "$corpora" ]]; then
  tar -xJf "$corpora" -C "$campaign" --skip-old-files
fi

echo "== ${#targets[@]} targets, $jobs at a time, $([[ $mode == runs ]] && echo "to $limit inputs each" || echo "${limit}s each")"
running=0
for target in "${targets[@]}"; do
  if [[ $running -ge $jobs ]]; then
    wait -n || true
    running=$((running - 1))
  fi
  run_target "$target" &
  running=$((running + 1))
done
wait || true

if [[ $mode == runs ]]; then
  (cd "$campaign" && tar -cJf corpora.tar.xz.new --sort=name fuzz_*/ && mv corpora.tar.xz.new corpora.tar.xz)
fi

echo
printf '%-28s %12s %12s  %s\n' "target" "exec/s" "inputs" "result"
failed=()
for target in "${targets[@]}"; do
  cat "$build/logs/$target.result"
  grep -q '  ok' "$build/logs/$target.result" || failed+=("$target")
done
if [[ ${#failed[@]} -gt 0 ]]; then
  for target in "${failed[@]}"; do
    echo "== $target"
    tail -n 40 "$build/logs/$target.log"
  done
  echo "fuzz.sh: findings in ${failed[*]}" >&2
  exit 1
fi

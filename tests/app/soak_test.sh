#!/usr/bin/env bash
# soak_test.sh <zidi-runner> <output-dir>: plays ZIDI_SOAK_LEVELS levels
# (default 500) headless with the bot, and fails when a sanitizer reports
# anything, when the run ends before every level finished with Success or Fail,
# or when resident memory after the last level is more than 5% above that after
# the reference level (level 50; a tenth of the run for runs under 100 levels,
# whose first levels are still warming caches up).
#
# The summary, the run's output, any sanitizer report and the figures stay in
# <output-dir> (figures.txt is what soak.sh prints).
set -uo pipefail
runner=$1
out=$2
levels=${ZIDI_SOAK_LEVELS:-500}
seed=${ZIDI_SOAK_SEED:-1}
[[ "$levels" =~ ^[1-9][0-9]*$ ]] || { echo "FAIL: ZIDI_SOAK_LEVELS='$levels' is not a level count"; exit 1; }

reference=50
if ((levels < 100)); then
    reference=$((levels >= 10 ? levels / 10 : 1))
fi
# A level plays for well under a game minute; a bot stuck in one ends the run
# here instead of at the test's timeout.
max_seconds=$((levels * 300))

rm -rf "$out"
mkdir -p "$out"
# Reports go to files of their own (asan.<pid>, ubsan.<pid>), so that their
# absence is the proof of a clean run; leaks are looked for at exit.
# ASan's quarantine of freed memory is off unless the caller asks for one: with
# it, resident memory ratchets up with the allocator's free lists (measured over
# 500 levels: +8% with the default 256 MB, +11% with 64 MB, -15% with none), so
# the figure would show the allocator, not the game. A caller's
# ASAN_OPTIONS=quarantine_size_mb=N wins, for more use-after-free finds.
export ASAN_OPTIONS="quarantine_size_mb=0:${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=1:log_path=$out/asan"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}print_stacktrace=1:halt_on_error=1:log_path=$out/ubsan"

started=$(date +%s)
"$runner" --headless --autoplay --levels "$levels" --seed "$seed" --max-seconds "$max_seconds" \
    --data-dir "$out/data" --log-level error --summary "$out/summary.json" --summary-memory \
    >"$out/run.log" 2>&1
exit_code=$?
wall=$(($(date +%s) - started))

status=0
fail() {
    echo "FAIL: $*"
    status=1
}

reports=$(find "$out" -maxdepth 1 \( -name 'asan.*' -o -name 'ubsan.*' \) | sort)
if [[ -n "$reports" ]]; then
    fail "sanitizer reports: $reports"
    for report in $reports; do head -n 40 "$report"; done
fi
if grep -Eq 'ERROR: (Address|Leak)Sanitizer|runtime error:|SUMMARY: [A-Za-z]+Sanitizer' "$out/run.log"; then
    fail "sanitizer output in the run's log"
    grep -E -m 20 'Sanitizer|runtime error:' "$out/run.log"
fi
[[ $exit_code -eq 0 ]] || fail "the game exited with $exit_code (last lines of its output below)"

summary=""
[[ -s "$out/summary.json" ]] && summary=$(<"$out/summary.json")
[[ -n "$summary" ]] || fail "no summary written"
successes=$(grep -o '"result":"Success"' <<<"$summary" | wc -l)
fails=$(grep -o '"result":"Fail"' <<<"$summary" | wc -l)
entries=$(grep -o '"logicLevelId":' <<<"$summary" | wc -l)
played=$((successes + fails))
((played == levels)) || fail "$played of $levels levels finished with Success or Fail"
((entries == played)) || fail "$((entries - played)) level entries without a Success or Fail result"

mapfile -t rss < <(grep -o '"rssKb":[0-9]*' <<<"$summary" | cut -d: -f2)
rss_ref=${rss[reference - 1]:-}
rss_last=${rss[${#rss[@]} - 1]:-}
ratio="n/a"
if [[ ${#rss[@]} -ne $played || -z "$rss_ref" || -z "$rss_last" ]]; then
    fail "the summary has ${#rss[@]} rssKb figures for $played levels"
else
    ratio=$(awk -v last="$rss_last" -v ref="$rss_ref" 'BEGIN { printf "%.3f", last / ref }')
    ((rss_last * 100 <= rss_ref * 105)) ||
        fail "resident memory grew from ${rss_ref} kB after level $reference to ${rss_last} kB after level ${#rss[@]}"
fi
trend=""
for at in $(printf '%s\n' 1 10 "$reference" 100 200 300 400 "${#rss[@]}" | sort -nu); do
    ((at >= 1 && at <= ${#rss[@]})) && trend+=" $at:${rss[at - 1]}"
done

sanitizers="no error, no leak"
if [[ -n "$reports" ]] || grep -Eq 'Sanitizer|runtime error:' "$out/run.log"; then
    sanitizers="REPORTS (see $out)"
fi

{
    echo "soak: $played of $levels levels played (seed $seed): $successes successes, $fails fails"
    echo "soak: wall time ${wall} s ($(awk -v w="$wall" -v n="$played" 'BEGIN { printf "%.2f", n ? w / n : 0 }') s a level)"
    echo "soak: rssKb after level $reference: ${rss_ref:-n/a}, after level ${#rss[@]}: ${rss_last:-n/a}, ratio $ratio (limit 1.050)"
    echo "soak: rssKb by level:${trend}"
    echo "soak: sanitizers: $sanitizers"
    echo "soak: game errors logged: $(grep -cE '^[0-9:.]+ error ' "$out/run.log")"
    [[ $status -eq 0 ]] && echo "soak: PASS" || echo "soak: FAIL"
} | tee "$out/figures.txt"
if [[ $status -ne 0 ]]; then
    echo "== last lines of the run's output"
    tail -n 30 "$out/run.log"
fi
exit $status

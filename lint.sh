#!/usr/bin/env bash
# Runs clang-tidy with the repository's .clang-tidy over every translation
# unit of our code (src/, app/, tools/, tests/, bench/, fuzz/) and fails on
# any warning. Code generated into the build tree is left out: its
# translation units are not run and .clang-tidy's header filter skips its
# headers.
#
# The compile commands come from build-lint/ (configured with clang, so the
# fuzz targets are in it too; an existing build-lint/ is reused). Only the
# generated headers are built there, not the code.
#
#   ./lint.sh                     everything, $JOBS (default: all cores) at a time
#   ./lint.sh src/engine/render   only the translation units whose path matches
#   JOBS=2 ./lint.sh
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
root=$PWD
jobs=${JOBS:-$(nproc)}
build=build-lint
out=$build/lint

if [[ -f $build/CMakeCache.txt ]]; then
  cmake -S . -B "$build" >/dev/null
else
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DZIDI_BUILD_TESTS=ON -DZIDI_BUILD_BENCH=ON -DZIDI_BUILD_FUZZ=ON -DZIDI_SANITIZE=OFF >/dev/null
fi

# Translation units include the headers protoc writes, so those are made
# first. Ninja would build the libraries of their target before them; only
# the step that writes each header (the last of its commands) is run.
mapfile -t generated < <(ninja -C "$build" -t targets all | sed -n 's/^\([^:/][^:]*\.pb\.h\): .*/\1/p')
for header in "${generated[@]}"; do
  mkdir -p "$(dirname "$build/$header")"
  (cd "$build" && bash -c "$(ninja -t commands "$header" | tail -n 1)")
done

# Our translation units once each (the fuzz slices compile some game files a
# second time with other flags; one run of each file is enough).
mkdir -p "$out"
python3 - "$build/compile_commands.json" "$out/compile_commands.json" "$root" <<'EOF'
import json, re, sys
source, target, root = sys.argv[1:]
ours = re.compile(re.escape(root) + r"/(src|app|tools|tests|bench|fuzz)/")
seen, kept = set(), []
for entry in json.load(open(source)):
    if ours.match(entry["file"]) and entry["file"] not in seen:
        seen.add(entry["file"])
        kept.append(entry)
json.dump(kept, open(target, "w"), indent=1)
EOF
units=$(python3 -c 'import json, sys; print(len(json.load(open(sys.argv[1]))))' "$out/compile_commands.json")

if [[ $# -gt 0 ]]; then
  echo "lint: clang-tidy on the translation units matching $*, $jobs at a time"
else
  echo "lint: clang-tidy on $units translation units, $jobs at a time"
fi
status=0
run-clang-tidy -p "$out" -j "$jobs" -quiet "$@" >"$out/clang-tidy.log" 2>"$out/clang-tidy.err" || status=$?

# A header's warning comes once per translation unit that includes it: each
# counts once. The libraries' headers are reached through the include links of
# the build tree (<build>/include/engine/engine -> src/engine) and are named
# by their source path. Warnings located outside our folders (a system header
# that a note of ours points into) are not ours to fix and are left out.
root_pattern=$(printf '%s' "$root" | sed 's/[][\.*^$+?(){}|]/\\&/g')
sed -E 's/\x1b\[[0-9;]*m//g' "$out/clang-tidy.log" |
  sed -E "s#^$root_pattern/build[^/]*/include/(engine|framework|zidi)/(engine|framework|zidi)/#$root/src/\2/#" |
  grep -E "^$root_pattern/(src|app|tools|tests|bench|fuzz)/[^:]*:[0-9]+:[0-9]+: (warning|error):" |
  sed "s|^$root/||" | sort -u >"$out/warnings.txt" || true
count=$(wc -l <"$out/warnings.txt")

if [[ $count -gt 0 ]]; then
  cat "$out/warnings.txt"
  echo
  echo "lint: warnings by check:"
  sed -E 's/.*\[([^]]+)\]$/\1/' "$out/warnings.txt" | sort | uniq -c | sort -rn
fi
if [[ $status -ne 0 ]]; then
  # clang-tidy fails a file it cannot compile; its errors are in the log.
  sed -E 's/\x1b\[[0-9;]*m//g' "$out/clang-tidy.log" | grep -E ': error:' | sort -u >&2 || true
  echo "lint: clang-tidy failed (exit $status); full output in $out/clang-tidy.log" >&2
  exit 1
fi
if [[ $count -gt 0 ]]; then
  echo "lint: $count warnings; full output in $out/clang-tidy.log" >&2
  exit 1
fi
echo "lint: clean"

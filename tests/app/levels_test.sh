#!/usr/bin/env bash
# Rebuilds every level scene from its description into a temporary folder and
# compares it byte for byte with the committed scene; a committed scene that no
# description makes, or a description whose scene is not committed, fails too.
#
#   levels_test.sh ZIDI_LEVEL LEVEL_DESCRIPTIONS_DIR COMMITTED_SCENES_DIR
set -euo pipefail

builder=$1
descriptions=$2
committed=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$builder" "$descriptions"/level*.json --out-dir "$work" >/dev/null

status=0
for scene in "$work"/*.scene; do
    name=$(basename "$scene")
    if [[ ! -f "$committed/$name" ]]; then
        echo "not committed: $name (run zidi-level to write it)"
        status=1
    elif ! cmp -s "$scene" "$committed/$name"; then
        echo "out of date: $name differs from what its description builds"
        status=1
    fi
done
for scene in "$committed"/*.scene; do
    name=$(basename "$scene")
    if [[ ! -f "$work/$name" ]]; then
        echo "no description builds: $name"
        status=1
    fi
done
if [[ $status -eq 0 ]]; then
    echo "$(ls "$work"/*.scene | wc -l) level scenes match their descriptions"
fi
exit $status

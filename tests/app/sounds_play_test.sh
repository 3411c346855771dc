#!/usr/bin/env bash
# A headless level in either resource mode: the NPCs the player knocks over
# play their hit sounds, and no sound is missing from the content or the pack.
#
#   sounds_play_test.sh ZIDI_RUNNER CONTENT_PAK
set -uo pipefail
runner=$1
pack=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

status=0
for mode in editor package; do
    "$runner" --headless --autoplay --levels 1 --seed 7 --data-dir "$work/$mode" \
        --resource-mode "$mode" --pack "$pack" --log-level warning \
        --summary "$work/$mode.json" >"$work/$mode.log" 2>&1
    rc=$?
    if [[ $rc -ne 0 ]]; then
        echo "FAIL: $mode: exit code $rc"
        tail -5 "$work/$mode.log"
        status=1
        continue
    fi
    hits=$(grep -o '"npcsHit":[0-9]*' "$work/$mode.json" | head -1 | cut -d: -f2)
    if [[ -z "$hits" || "$hits" -eq 0 ]]; then
        echo "FAIL: $mode: no NPC was hit, so no hit sound was played"
        status=1
    fi
    if grep -E "Play sound '.*' failure|Can not find asset" "$work/$mode.log" | head -3 | grep .; then
        echo "FAIL: $mode: a sound failed to play"
        status=1
    fi
done
[[ $status -eq 0 ]] && echo "hit sounds play in editor and package mode"
exit $status

#!/usr/bin/env bash
# Makes the effects again into a temporary folder and compares them byte for
# byte with the committed ones; a committed effect the tool no longer makes
# fails too. The music's MP3 depends on the encoder's version, so it is only
# checked for being an MP3 of a plausible size.
#
#   sounds_test.sh ZIDI_SOUND CONTENT_DIR
set -euo pipefail

tool=$1
content=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$tool" --out "$work" >/dev/null

status=0
made=0
while IFS= read -r -d '' sound; do
    asset=${sound#"$work"/}
    made=$((made + 1))
    if [[ ! -f "$content/$asset" ]]; then
        echo "not committed: $asset (run tools/sound/make_sounds.sh)"
        status=1
    elif ! cmp -s "$sound" "$content/$asset"; then
        echo "out of date: $asset differs from what zidi-sound makes"
        status=1
    fi
done < <(find "$work" -name '*.wav' -print0)
for folder in Assets/GameMain/Sounds Assets/GameMain/UI/UISounds; do
    for sound in "$content/$folder"/*.wav; do
        [[ -e "$sound" ]] || continue
        if [[ ! -f "$work/$folder/$(basename "$sound")" ]]; then
            echo "zidi-sound does not make: $folder/$(basename "$sound")"
            status=1
        fi
    done
done

music="$content/Assets/GameMain/Music/BGM.mp3"
if [[ ! -f "$music" ]]; then
    echo "not committed: Assets/GameMain/Music/BGM.mp3 (run tools/sound/make_sounds.sh)"
    status=1
else
    size=$(stat -c %s "$music")
    head=$(head -c 3 "$music" | od -An -tx1 | tr -d ' \n')
    # An ID3v2 tag, or the 11 set bits of an MPEG audio frame's sync.
    if [[ "$head" != 494433* && ! "$head" =~ ^ff[ef] ]]; then
        echo "BGM.mp3 starts with neither an ID3 tag nor an MPEG frame sync (bytes $head)"
        status=1
    fi
    if ((size < 50000 || size > 300000)); then
        echo "BGM.mp3 is $size bytes, outside 50000..300000"
        status=1
    fi
fi

if [[ $status -eq 0 ]]; then
    echo "$made effects match zidi-sound; BGM.mp3 is an MP3 of $size bytes"
fi
exit $status
